#include "model/StlReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "model/MappedFile.h"
#include "model/ModelNormals.h"
#include "model/SpaceOrder.h"

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kPreambleBytes = kHeaderBytes + 4;  // header and triangle count
constexpr std::size_t kTriangleBytes = 50;                // normal, three corners, attribute word
constexpr std::size_t kTrianglesPerRead = 16384;
// The order of a file is judged on its first triangles.
constexpr std::size_t kJudgedTriangles = 65536;
// Smaller meshes fit the caches whatever their order; the import orders them for drawing later.
constexpr std::size_t kLeastSpaceOrdered = 262144;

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

// Reads `size` bytes at `offset`; threads may read one file at once.
bool ReadAt(int fd, char* buffer, std::size_t size, std::size_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, buffer, size, off_t(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        buffer += got;
        size -= std::size_t(got);
        offset += std::size_t(got);
    }
    return true;
}

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool SharesCorner(const char* record, const char* other) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (std::memcmp(record + 12 + 12 * i, other + 12 + 12 * j, 12) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Whatever order a mesh is written in, most of its triangles share a corner with one of the two
// before them; in a file whose triangles come in no order, few do.
bool ComeInNoOrder(int fd, std::size_t triangles) {
    const std::size_t count = std::min(triangles, kJudgedTriangles);
    std::vector<char> records(count * kTriangleBytes);
    if (count < 3 || !ReadAt(fd, records.data(), records.size(), kPreambleBytes)) {
        return false;
    }
    std::size_t sharing = 0;
    for (std::size_t t = 2; t < count; ++t) {
        const char* record = records.data() + t * kTriangleBytes;
        sharing += SharesCorner(record, record - kTriangleBytes) ||
                   SharesCorner(record, record - 2 * kTriangleBytes);
    }
    return sharing * 4 < count;
}

// A triangle's record in the mapped file.
const char* RecordAt(const TMappedFile& file, std::size_t triangle) {
    return file.Bytes().data() + kPreambleBytes + triangle * kTriangleBytes;
}

// The triangles' numbers along a curve through space, each triangle at its first corner. The
// curve's box comes from a sample of the triangles: one outside it only goes to an edge cell.
std::vector<std::uint32_t> SpaceOrder(const TMappedFile& file, std::size_t triangles) {
    std::array<float, 3> min{INFINITY, INFINITY, INFINITY};
    std::array<float, 3> max{-INFINITY, -INFINITY, -INFINITY};
    const std::size_t stride = std::max<std::size_t>(1, triangles / kJudgedTriangles);
    for (std::size_t t = 0; t < triangles; t += stride) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = Float(RecordAt(file, t) + 12 + 4 * axis);
            if (UsableCoordinate(value)) {
                min[axis] = std::min(min[axis], value);
                max[axis] = std::max(max[axis], value);
            }
        }
    }
    const TSpaceCurve curve(min, max);
    std::vector<std::uint32_t> keys(triangles);
    const std::vector<std::size_t> parts = SplitIntoParts(triangles);
    RunParts(parts.size() - 1, [&](std::size_t part) {
        for (std::size_t t = parts[part]; t < parts[part + 1]; ++t) {
            float corner[3];
            for (int axis = 0; axis < 3; ++axis) {
                corner[axis] = Float(RecordAt(file, t) + 12 + 4 * axis);
            }
            keys[t] = curve.KeyOf(corner);
        }
    });
    return OrderOfKeys(keys);
}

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

bool IsCutBinaryStl(std::string_view head, std::int64_t fileSize) {
    if (head.size() < kPreambleBytes || fileSize < std::int64_t(kPreambleBytes)) {
        return false;
    }
    const std::uint64_t triangles = LittleEndian32(head.data() + kHeaderBytes);
    const bool text = std::all_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x7f) || (byte >= '\t' && byte <= '\r');
    });
    return std::uint64_t(fileSize) < kPreambleBytes + triangles * kTriangleBytes && !text;
}

std::optional<TModel> ReadBinaryStl(const std::string& path, std::string& error) {
    const std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    char preamble[kPreambleBytes];
    if (file == nullptr ||
        std::fread(preamble, 1, sizeof preamble, file.get()) != sizeof preamble) {
        error = "damaged\t\tcannot read the STL header";
        return std::nullopt;
    }
    // A file cut short holds fewer whole triangles than its count says.
    struct stat status {};
    if (::fstat(fileno(file.get()), &status) != 0) {
        error = "damaged\t\tcannot read the STL file";
        return std::nullopt;
    }
    const std::size_t counted = LittleEndian32(preamble + kHeaderBytes);
    const std::size_t triangles =
        std::min(counted, (std::size_t(status.st_size) - kPreambleBytes) / kTriangleBytes);
    // Each part of the file is read on a thread of its own, into its own room.
    const std::vector<std::size_t> parts = SplitIntoParts(triangles);
    const std::size_t partCount = parts.size() - 1;
    std::vector<std::size_t> cornerStarts(parts);
    for (std::size_t& start : cornerStarts) {
        start *= 3;
    }
    TCornerMesh corners(cornerStarts);
    // Left unfilled: where one facet has no direction, no part writes normals on, and the rest
    // of the room never becomes memory.
    const std::unique_ptr<float[]> facetNormals =
        std::make_unique_for_overwrite<float[]>(triangles * 3);
    std::atomic<bool> facetsWithoutDirection = false;
    // Aligned so that the threads share no cache line.
    struct alignas(64) TPartRead {
        std::size_t kept = 0;
        bool normalsUsable = true;
        bool whole = true;
    };
    std::vector<TPartRead> reads(partCount);
    const int fd = fileno(file.get());
    // A large file whose triangles come in no order is read along a curve through space instead.
    std::optional<TMappedFile> mapped;
    std::vector<std::uint32_t> order;
    if (triangles >= kLeastSpaceOrdered && ComeInNoOrder(fd, triangles)) {
        mapped.emplace(fd, std::size_t(status.st_size), TMappedFile::TAccess::Random);
        if (!mapped->Bytes().empty()) {
            order = SpaceOrder(*mapped, triangles);
        }
    }
    // The records of the triangles read `first` to `first + count` - 1.
    const auto fetch = [&](std::size_t first, std::size_t count, char* chunk) {
        if (order.empty()) {
            return ReadAt(fd, chunk, count * kTriangleBytes,
                          kPreambleBytes + first * kTriangleBytes);
        }
        constexpr std::size_t kAhead = 16;
        for (std::size_t t = 0; t < count; ++t) {
            if (first + t + kAhead < order.size()) {
                const char* ahead = RecordAt(*mapped, order[first + t + kAhead]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + kTriangleBytes - 1);
            }
            std::memcpy(chunk + t * kTriangleBytes, RecordAt(*mapped, order[first + t]),
                        kTriangleBytes);
        }
        return true;
    };
    RunParts(partCount, [&](std::size_t part) {
        TPartRead& read = reads[part];
        std::vector<char> chunk(kTrianglesPerRead * kTriangleBytes);
        std::vector<float> keptCorners(kTrianglesPerRead * 9);
        for (std::size_t first = parts[part]; first < parts[part + 1]; first += kTrianglesPerRead) {
            const std::size_t count = std::min(kTrianglesPerRead, parts[part + 1] - first);
            if (!fetch(first, count, chunk.data())) {
                read.whole = false;
                return;
            }
            std::size_t keptHere = 0;
            for (std::size_t t = 0; t < count; ++t) {
                const char* record = chunk.data() + t * kTriangleBytes;
                float* corner = &keptCorners[keptHere * 9];
                for (int k = 0; k < 9; ++k) {
                    corner[k] = Float(record + 12 + 4 * k);
                }
                if (!std::all_of(corner, corner + 9, UsableCoordinate)) {
                    continue;
                }
                if (read.normalsUsable) {
                    float* normal = &facetNormals[(parts[part] + read.kept) * 3];
                    for (int k = 0; k < 3; ++k) {
                        normal[k] = Float(record + 4 * k);
                    }
                    read.normalsUsable = Usable(normal);
                }
                ++keptHere;
                ++read.kept;
            }
            corners.AddCorners(part, std::span<const float>(keptCorners.data(), keptHere * 9));
            if (!read.normalsUsable) {
                facetsWithoutDirection.store(true, std::memory_order_relaxed);
            } else if (facetsWithoutDirection.load(std::memory_order_relaxed)) {
                read.normalsUsable = false;
            }
        }
    });
    mapped.reset();
    order = {};
    bool normalsUsable = true;
    std::size_t kept = 0;
    for (std::size_t part = 0; part < partCount; ++part) {
        if (!reads[part].whole) {
            error = "damaged\t\tthe STL file ends early";
            return std::nullopt;
        }
        normalsUsable = normalsUsable && reads[part].normalsUsable;
        if (normalsUsable && kept != parts[part]) {
            std::memmove(facetNormals.get() + kept * 3, facetNormals.get() + parts[part] * 3,
                         reads[part].kept * 3 * sizeof(float));
        }
        kept += reads[part].kept;
    }
    // One facet without a direction (many writers leave them all zero): normals are made for the
    // whole mesh, as the library does.
    TModelMesh mesh =
        normalsUsable
            ? corners.FinishWithFacetNormals(std::span<const float>(facetNormals.get(), kept * 3))
            : corners.Finish();
    TModel model;
    model.meshes.push_back(std::move(mesh));
    model.droppedTriangles = triangles - kept;
    model.endsEarly = triangles < counted;
    return model;
}
