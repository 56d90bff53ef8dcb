#include "model/ModelImport.h"

#include "model/ModelNormals.h"
#include "model/PlyReader.h"
#include "model/StlReader.h"

#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <QFileInfo>
#include <QImage>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr unsigned kPostProcessing = aiProcess_Triangulate | aiProcess_SortByPType |
                                     aiProcess_PreTransformVertices |
                                     aiProcess_ValidateDataStructure;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::optional<TModelTexture> TextureFromImage(QImage image) {
    if (image.isNull() || image.width() > 16384 || image.height() > 16384) {
        return std::nullopt;
    }
    image = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    TModelTexture texture;
    texture.width = image.width();
    texture.height = image.height();
    texture.rgba.resize(std::size_t(texture.width) * std::size_t(texture.height) * 4);
    const std::size_t row = std::size_t(texture.width) * 4;
    for (int y = 0; y < texture.height; ++y) {
        std::memcpy(texture.rgba.data() + row * std::size_t(y), image.constScanLine(y), row);
    }
    return texture;
}

std::optional<TModelTexture> EmbeddedTexture(const aiTexture& embedded) {
    if (embedded.mHeight == 0) {  // a compressed file (PNG, JPEG) of mWidth bytes
        return TextureFromImage(QImage::fromData(reinterpret_cast<const uchar*>(embedded.pcData),
                                                 int(embedded.mWidth)));
    }
    QImage image(int(embedded.mWidth), int(embedded.mHeight), QImage::Format_ARGB32);
    for (unsigned y = 0; y < embedded.mHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (unsigned x = 0; x < embedded.mWidth; ++x) {
            const aiTexel& t = embedded.pcData[std::size_t(y) * embedded.mWidth + x];
            line[x] = qRgba(t.r, t.g, t.b, t.a);
        }
    }
    return TextureFromImage(image);
}

class TModelBuilder {
  public:
    TModelBuilder(const aiScene& scene, std::filesystem::path folder)
        : scene_(scene), folder_(std::move(folder)) {}

    TModel Build() {
        for (unsigned m = 0; m < scene_.mNumMeshes; ++m) {
            AddMesh(*scene_.mMeshes[m]);
        }
        return std::move(model_);
    }

  private:
    void AddMesh(const aiMesh& source) {
        TModelMesh mesh;
        mesh.positions.reserve(std::size_t(source.mNumVertices) * 3);
        for (unsigned v = 0; v < source.mNumVertices; ++v) {
            const aiVector3D& p = source.mVertices[v];
            mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
        }
        if (source.HasNormals()) {
            mesh.normals.reserve(mesh.positions.size());
            for (unsigned v = 0; v < source.mNumVertices; ++v) {
                const aiVector3D& n = source.mNormals[v];
                mesh.normals.insert(mesh.normals.end(), {n.x, n.y, n.z});
            }
        }
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices == 3) {
                mesh.indices.insert(mesh.indices.end(),
                                    {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
            }
        }
        if (mesh.indices.empty()) {
            return;
        }
        if (source.mMaterialIndex < scene_.mNumMaterials) {
            ApplyMaterial(*scene_.mMaterials[source.mMaterialIndex], mesh);
        }
        if (mesh.texture >= 0 && source.HasTextureCoords(0)) {
            mesh.texCoords.reserve(std::size_t(source.mNumVertices) * 2);
            for (unsigned v = 0; v < source.mNumVertices; ++v) {
                const aiVector3D& t = source.mTextureCoords[0][v];
                mesh.texCoords.insert(mesh.texCoords.end(), {t.x, t.y});
            }
        } else {
            mesh.texture = -1;
        }
        model_.meshes.push_back(std::move(mesh));
    }

    void ApplyMaterial(const aiMaterial& material, TModelMesh& mesh) {
        aiColor4D colour;
        if ((material.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
             material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) &&
            !IsStandIn(material, colour)) {
            mesh.colour = {colour.r, colour.g, colour.b, colour.a};
        }
        aiString path;
        if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ||
            material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
            mesh.texture = TextureFor(path.C_Str());
        }
    }

    // The library's material for a file without one is white (STL) or 0.6 grey (OBJ); ours stays
    // grey 0.8. A colour the file gives (an STL header's "COLOR=") is the file's.
    static bool IsStandIn(const aiMaterial& material, const aiColor4D& colour) {
        aiString name;
        if (material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS ||
            std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0) {
            return false;
        }
        const bool grey = colour.r == colour.g && colour.g == colour.b && colour.a == 1.0f;
        return grey && (colour.r == 1.0f || std::abs(colour.r - 0.6f) < 1e-6f);
    }

    std::int32_t TextureFor(const std::string& name) {
        const auto known = textures_.find(name);
        if (known != textures_.end()) {
            return known->second;
        }
        std::optional<TModelTexture> texture;
        if (const aiTexture* embedded = scene_.GetEmbeddedTexture(name.c_str())) {
            texture = EmbeddedTexture(*embedded);
        } else {
            texture = TextureBeside(name);
        }
        std::int32_t index = -1;
        if (texture) {
            index = std::int32_t(model_.textures.size());
            model_.textures.push_back(std::move(*texture));
        }
        textures_[name] = index;
        return index;
    }

    // A texture named by the file is looked for beside it, also when the name carries a folder
    // of the machine the model was made on.
    std::optional<TModelTexture> TextureBeside(std::string name) const {
        std::replace(name.begin(), name.end(), '\\', '/');
        for (const std::filesystem::path& candidate :
             {folder_ / name, folder_ / std::filesystem::path(name).filename()}) {
            const QFileInfo file(QString::fromStdString(candidate.string()));
            if (file.isFile() && file.size() < (std::int64_t(256) << 20)) {
                return TextureFromImage(QImage(file.filePath()));
            }
        }
        return std::nullopt;
    }

    const aiScene& scene_;
    std::filesystem::path folder_;
    TModel model_;
    std::map<std::string, std::int32_t> textures_;
};

bool CheckFile(const std::string& path, std::string& error) {
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists()) {
        error = "missing";
    } else if (file.isDir()) {
        error = "folder";
    } else if (!file.isReadable()) {
        error = "permission";
    } else if (file.size() > kMaxModelFileBytes) {
        error = "too-large\t" + std::to_string(kMaxModelFileBytes >> 30);
    } else if (file.size() == 0) {
        error = "empty";
    } else {
        return true;
    }
    return false;
}

// The library's messages go on with details for developers; the first line says what is wrong.
std::string ShortReason(const char* message) {
    std::string text = message != nullptr ? message : "";
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos) {
        text.resize(newline);
    }
    return "damaged\t" + text;
}

// A file of points or lines only is sound, but leaves nothing once those are dropped.
bool NothingToDraw(const char* message) {
    const std::string text = message != nullptr ? message : "";
    return text.find("No meshes remaining") != std::string::npos ||
           text.find("contains no faces") != std::string::npos;
}

// The first bytes of a file: enough for a PLY header's element lines.
std::string Head(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(4096, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(file.gcount()));
    return head;
}

std::int64_t FileSize(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

std::optional<TModel> Finished(std::optional<TModel> model, bool fit, std::string& error) {
    if (!model) {
        return std::nullopt;
    }
    if (model->TriangleCount() == 0 || model->Bounds().empty) {
        error = "no-triangles";
        return std::nullopt;
    }
    if (fit) {
        FitModel(*model);
    }
    return model;
}

// Normals of zero length (STL files often leave their facet normals zero) light nothing: such a
// mesh gets normals made for it as if the file gave none.
void DropUnusableNormals(const aiScene& scene) {
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        aiMesh& mesh = *scene.mMeshes[m];
        if (mesh.mNormals == nullptr) {
            continue;
        }
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const float length = mesh.mNormals[v].Length();
            if (!(length > 1e-6f) || !std::isfinite(length)) {
                delete[] mesh.mNormals;
                mesh.mNormals = nullptr;
                break;
            }
        }
    }
}

// What the child may use: a runaway allocation in the library ends with a failed allocation.
void LimitResources() {
#if !defined(__SANITIZE_ADDRESS__)
    if (const rlim_t memory = ImportMemoryLimit(); memory > 0) {
        const rlimit limit{memory, memory};
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
    const rlimit cpu{600, 600};
    setrlimit(RLIMIT_CPU, &cpu);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

}  // namespace

std::uint64_t ImportMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return std::uint64_t(pages) * std::uint64_t(pageSize) / 4 * 3;
}

std::vector<std::string> ReadableModelExtensions() {
    Assimp::Importer importer;
    std::string list;
    importer.GetExtensionList(list);  // "*.3ds;*.obj;..."
    std::vector<std::string> extensions;
    std::stringstream stream(list);
    for (std::string item; std::getline(stream, item, ';');) {
        if (item.rfind("*.", 0) == 0 && item.size() > 2) {
            extensions.push_back(Lower(item.substr(2)));
        }
    }
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return extensions;
}

std::optional<TModel> ImportModelFile(const std::string& path, bool fit, std::string& error) {
    if (!CheckFile(path, error)) {
        return std::nullopt;
    }
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    Assimp::Importer importer;
    if (extension.size() < 2 || !importer.IsExtensionSupported(extension)) {
        error = "unknown-type\t" + extension;
        return std::nullopt;
    }
    if (extension == ".ply" && PlyIsOursToRead(Head(path))) {
        return Finished(ReadPly(path, error), fit, error);
    }
    if (extension == ".stl" && IsPlainBinaryStl(Head(path), FileSize(path))) {
        return Finished(ReadBinaryStl(path, error), fit, error);
    }
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = importer.ReadFile(path, kPostProcessing);
    if (scene != nullptr) {
        DropUnusableNormals(*scene);
    }
    if (scene == nullptr) {
        error = NothingToDraw(importer.GetErrorString()) ? "no-triangles"
                                                         : ShortReason(importer.GetErrorString());
        return std::nullopt;
    }
    TModel model = TModelBuilder(*scene, std::filesystem::path(path).parent_path()).Build();
    // The library's copy is no longer needed while normals are made.
    importer.FreeScene();
    for (TModelMesh& mesh : model.meshes) {
        AddMissingNormals(mesh);
    }
    return Finished(std::move(model), fit, error);
}

int RunModelImport(const std::string& path, bool fit) {
    LimitResources();
    std::string error;
    std::optional<TModel> model;
    try {
        model = ImportModelFile(path, fit, error);
    } catch (const std::bad_alloc&) {
        error = "memory";
    } catch (const std::exception& failure) {
        error = ShortReason(failure.what());
    }
    if (!model) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const bool written = SerializeModel(*model, [](const void* data, std::size_t size) {
        return WriteAll(STDOUT_FILENO, data, size);
    });
    return written ? 0 : 1;
}
