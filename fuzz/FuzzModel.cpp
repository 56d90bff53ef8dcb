// A libFuzzer target for the model import of one file type (FUZZ_EXTENSION): the input is
// written to a file of that type and read as the importing child reads it; what it gives is
// handed over as bytes and read back as the window reads it. With FUZZ_EXTENSION "answer" the
// input is taken as the child's answer itself.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "model/Model.h"
#include "model/ModelImport.h"

namespace {

std::string InputFile() {
    static const std::string path = [] {
        std::string name = "/tmp/twincam-fuzz-" + std::to_string(getpid()) + "." FUZZ_EXTENSION;
        return name;
    }();
    return path;
}

// Every index within its mesh's vertices, every texture within the model's.
void CheckModel(const TModel& model) {
    for (const TModelMesh& mesh : model.meshes) {
        if (mesh.positions.size() % 3 != 0 || mesh.indices.size() % 3 != 0 ||
            (!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) ||
            mesh.texture >= std::int32_t(model.textures.size())) {
            std::abort();
        }
        for (const std::uint32_t index : mesh.indices) {
            if (index >= mesh.VertexCount()) {
                std::abort();
            }
        }
    }
}

void ReadBack(std::span<const std::uint8_t> bytes) {
    std::string error;
    if (const std::optional<TModel> model = DeserializeModel(bytes, error)) {
        CheckModel(*model);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (std::string(FUZZ_EXTENSION) == "answer") {
        ReadBack({data, size});
        return 0;
    }
    std::FILE* file = std::fopen(InputFile().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    try {
        if (const std::optional<TModel> model = ImportModelFile(InputFile(), true, error)) {
            CheckModel(*model);
            ReadBack(SerializeModel(*model));
        }
    } catch (const std::exception&) {
        // The child answers these with "damaged"; what matters here is memory safety.
    }
    return 0;
}
