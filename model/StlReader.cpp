#include "model/StlReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "model/ModelNormals.h"

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kPreambleBytes = kHeaderBytes + 4;  // header and triangle count
constexpr std::size_t kTriangleBytes = 50;                // normal, three corners, attribute word
constexpr std::size_t kTrianglesPerRead = 16384;

std::uint32_t LittleEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

float Float(const char* bytes) {
    const std::uint32_t bits = LittleEndian32(bytes);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Usable(const float* normal) {
    const float length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    return length > 1e-6f && std::isfinite(length);
}

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool IsPlainBinaryStl(std::string_view head, std::int64_t fileSize) {
    if (head.size() < kPreambleBytes || fileSize < std::int64_t(kPreambleBytes)) {
        return false;
    }
    const std::uint64_t triangles = LittleEndian32(head.data() + kHeaderBytes);
    if (std::uint64_t(fileSize) != kPreambleBytes + triangles * kTriangleBytes) {
        return false;
    }
    const std::string_view header = head.substr(0, kHeaderBytes);
    return header.find("COLOR=") == std::string_view::npos &&
           header.find("MATERIAL=") == std::string_view::npos;
}

std::optional<TModel> ReadBinaryStl(const std::string& path, std::string& error) {
    const std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    char preamble[kPreambleBytes];
    if (file == nullptr ||
        std::fread(preamble, 1, sizeof preamble, file.get()) != sizeof preamble) {
        error = "damaged\t\tcannot read the STL header";
        return std::nullopt;
    }
    // The caller checked the count against the file's size.
    const std::size_t triangles = LittleEndian32(preamble + kHeaderBytes);
    TCornerMesh corners(triangles * 3);
    std::vector<float> facetNormals(triangles * 3);
    bool normalsUsable = true;
    std::size_t kept = 0;
    std::vector<char> chunk(kTrianglesPerRead * kTriangleBytes);
    for (std::size_t first = 0; first < triangles; first += kTrianglesPerRead) {
        const std::size_t count = std::min(kTrianglesPerRead, triangles - first);
        if (std::fread(chunk.data(), kTriangleBytes, count, file.get()) != count) {
            error = "damaged\t\tthe STL file ends early";
            return std::nullopt;
        }
        for (std::size_t t = 0; t < count; ++t) {
            const char* record = chunk.data() + t * kTriangleBytes;
            float corner[9];
            for (int k = 0; k < 9; ++k) {
                corner[k] = Float(record + 12 + 4 * k);
            }
            if (!std::all_of(corner, corner + 9, UsableCoordinate)) {
                continue;
            }
            float* normal = &facetNormals[kept * 3];
            for (int k = 0; k < 3; ++k) {
                normal[k] = Float(record + 4 * k);
            }
            normalsUsable = normalsUsable && Usable(normal);
            for (int k = 0; k < 9; k += 3) {
                corners.AddCorner(corner[k], corner[k + 1], corner[k + 2]);
            }
            ++kept;
        }
    }
    facetNormals.resize(kept * 3);
    // One facet without a direction (many writers leave them all zero): normals are made for the
    // whole mesh, as the library does.
    TModelMesh mesh =
        normalsUsable ? corners.FinishWithFacetNormals(facetNormals) : corners.Finish();
    TModel model;
    model.meshes.push_back(std::move(mesh));
    model.droppedTriangles = triangles - kept;
    return model;
}
