#include "model/ModelImport.h"

#include "model/ModelLevels.h"
#include "model/ModelNormals.h"
#include "model/ObjCheck.h"
#include "model/PlyHeader.h"
#include "model/PlyReader.h"
#include "model/PointCloud.h"
#include "model/StlReader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/Logger.hpp>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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

// A name from the file, fit for one line of a warning.
std::string Named(std::string name) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 32) {
            c = ' ';
        }
    }
    return name.size() > 120 ? name.substr(0, 120) + "..." : name;
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Files the model names (an OBJ's materials, a glTF's buffers) are read only when they are regular
// files: opening a FIFO would wait for a writer, a device would never end.
class TRegularFilesOnly : public Assimp::DefaultIOSystem {
  public:
    explicit TRegularFilesOnly(std::vector<std::string>& warnings) : warnings_(warnings) {}

    bool Exists(const char* file) const override {
        return Allowed(file) && DefaultIOSystem::Exists(file);
    }
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        return Allowed(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
    }

  private:
    bool Allowed(const char* file) const {
        struct stat status {};
        if (::stat(file, &status) != 0 || S_ISREG(status.st_mode)) {
            return true;  // a missing file is the library's to find
        }
        if (refused_.insert(file).second) {
            warnings_.push_back("not-regular\t" +
                                Named(std::filesystem::path(file).filename().string()));
        }
        return false;
    }

    std::vector<std::string>& warnings_;
    mutable std::set<std::string> refused_;
};

// The library's warnings and errors: some tell of a file that ends early.
class TLibraryLog : public Assimp::Logger {
  public:
    explicit TLibraryLog(std::vector<std::string>& messages) : messages_(messages) {}
    bool attachStream(Assimp::LogStream*, unsigned int) override { return false; }
    bool detachStream(Assimp::LogStream*, unsigned int) override { return false; }

  private:
    void OnDebug(const char*) override {}
    void OnVerboseDebug(const char*) override {}
    void OnInfo(const char*) override {}
    void OnWarn(const char* message) override { Keep(message); }
    void OnError(const char* message) override { Keep(message); }
    void Keep(const char* message) {
        if (messages_.size() < 1000) {
            messages_.emplace_back(message);
        }
    }

    std::vector<std::string>& messages_;
};

// The library's log while a file is read.
class TLogScope {
  public:
    explicit TLogScope(std::vector<std::string>& messages) {
        Assimp::DefaultLogger::set(new TLibraryLog(messages));
    }
    ~TLogScope() { Assimp::DefaultLogger::set(nullptr); }
    TLogScope(const TLogScope&) = delete;
    TLogScope& operator=(const TLogScope&) = delete;
};

bool TellsOfAnEarlyEnd(const std::vector<std::string>& messages) {
    static const char* const kWords[] = {"end of file", "unexpected end", "eof",
                                         "truncated",   "premature",      "too small"};
    for (const std::string& message : messages) {
        std::string lower = message;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* word : kWords) {
            if (lower.find(word) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

constexpr int kMaxTextureSide = 16384;

// The memory limit follows the model file's size; a picture may unpack to far more than its
// bytes. Before one is decoded the limit grows by what it takes (as it is converted, three
// copies), up to the hard limit.
void AllowForPicture(const QSize& size) {
#if !defined(__SANITIZE_ADDRESS__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    const rlim_t need = rlim_t(size.width()) * rlim_t(size.height()) * 4 * 3;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY
                         ? limit.rlim_cur + need
                         : std::min(limit.rlim_max, limit.rlim_cur + need);
    setrlimit(RLIMIT_AS, &limit);
#else
    (void)size;
#endif
}

QImage ReadPicture(QImageReader& reader) {
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTextureSide || size.height() > kMaxTextureSide) {
        return {};
    }
    AllowForPicture(size);
    return reader.read();
}

std::uint8_t Byte(float value) {
    return std::uint8_t(
        std::lround(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 255));
}

// The axis the file's metadata names up (FBX and some others), 0 without one.
TUpAxis UpAxisOf(const aiScene& scene) {
    std::int32_t axis = -1;
    std::int32_t sign = 1;
    if (scene.mMetaData == nullptr || !scene.mMetaData->Get("UpAxis", axis) || axis < 0 ||
        axis > 2) {
        return 0;
    }
    scene.mMetaData->Get("UpAxisSign", sign);
    return sign < 0 ? -(axis + 1) : axis + 1;
}

std::optional<TModelTexture> TextureFromImage(QImage image) {
    if (image.isNull() || image.width() > kMaxTextureSide || image.height() > kMaxTextureSide) {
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
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(embedded.pcData),
                                                   qsizetype(embedded.mWidth));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        return TextureFromImage(ReadPicture(reader));
    }
    if (embedded.mWidth > unsigned(kMaxTextureSide) ||
        embedded.mHeight > unsigned(kMaxTextureSide)) {
        return std::nullopt;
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
    TModelBuilder(const aiScene& scene, std::filesystem::path folder,
                  std::vector<std::string>& warnings)
        : scene_(scene), folder_(std::move(folder)), warnings_(warnings) {}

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
        model_.droppedTriangles += DropUnplaceableTriangles(mesh);
        if (mesh.indices.empty()) {
            return;
        }
        if (source.HasVertexColors(0)) {
            mesh.colours.reserve(std::size_t(source.mNumVertices) * 4);
            for (unsigned v = 0; v < source.mNumVertices; ++v) {
                const aiColor4D& c = source.mColors[0][v];
                mesh.colours.insert(mesh.colours.end(),
                                    {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
            }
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
            ApplyHighlight(material, mesh);
        }
        aiString path;
        if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ||
            material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
            mesh.texture = TextureFor(path.C_Str());
        }
    }

    // The file's highlight where it gives one; metallic-roughness (glTF) as a highlight of the
    // base colour for metal, of white otherwise, the narrower the smoother.
    static void ApplyHighlight(const aiMaterial& material, TModelMesh& mesh) {
        float metallic = 0;
        float roughness = 0;
        aiColor4D specular;
        float shininess = 0;
        if (material.Get(AI_MATKEY_METALLIC_FACTOR, metallic) == AI_SUCCESS &&
            material.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness) == AI_SUCCESS) {
            metallic = std::clamp(metallic, 0.0f, 1.0f);
            roughness = std::clamp(roughness, 0.0f, 1.0f);
            const float strength = 0.04f + 0.5f * (1 - roughness);
            for (int c = 0; c < 3; ++c) {
                const float tint = metallic * mesh.colour[std::size_t(c)] + (1 - metallic);
                mesh.specular[std::size_t(c)] = strength * tint;
            }
            mesh.shininess = 4 + 124 * (1 - roughness) * (1 - roughness);
            return;
        }
        if (material.Get(AI_MATKEY_COLOR_SPECULAR, specular) == AI_SUCCESS) {
            mesh.specular = {specular.r, specular.g, specular.b, 1.0f};
            if (material.Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS) {
                // A broad highlight of full strength would wash the whole model out.
                mesh.shininess = std::clamp(shininess, 4.0f, 128.0f);
            }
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
            if (!texture) {
                warnings_.push_back("texture-unreadable\t" + Named(name));
            }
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
    std::optional<TModelTexture> TextureBeside(const std::string& given) {
        std::string name = given;
        std::replace(name.begin(), name.end(), '\\', '/');
        for (const std::filesystem::path& candidate :
             {folder_ / name, folder_ / std::filesystem::path(name).filename()}) {
            const QFileInfo file(QString::fromStdString(candidate.string()));
            if (!file.exists() || file.isDir()) {
                continue;
            }
            if (!IsRegularFile(candidate.string())) {
                warnings_.push_back("not-regular\t" + Named(given));
                return std::nullopt;
            }
            std::optional<TModelTexture> texture;
            if (file.size() < (std::int64_t(256) << 20)) {
                QImageReader reader(file.filePath());
                texture = TextureFromImage(ReadPicture(reader));
            }
            if (!texture) {
                warnings_.push_back("texture-unreadable\t" + Named(given));
            }
            return texture;
        }
        warnings_.push_back("texture-missing\t" + Named(given));
        return std::nullopt;
    }

    const aiScene& scene_;
    std::filesystem::path folder_;
    std::vector<std::string>& warnings_;
    TModel model_;
    std::map<std::string, std::int32_t> textures_;
};

bool CheckFile(const std::string& path, std::string& error) {
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists()) {
        error = "missing";
    } else if (file.isDir()) {
        error = "folder";
    } else if (!IsRegularFile(path)) {
        error = "not-regular";  // a device or FIFO: reading it could wait or never end
    } else if (!file.isReadable()) {
        error = "permission";
    } else if (file.size() == 0) {
        error = "empty";
    } else {
        return true;
    }
    return false;
}

// The library's messages go on with details for developers; the first line says what is wrong.
// Where it names a line or a byte, the window names it too; the words themselves are for
// standard error only.
std::string ShortReason(const char* message) {
    std::string text = message != nullptr ? message : "";
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos) {
        text.resize(newline);
    }
    std::replace(text.begin(), text.end(), '\t', ' ');
    if (text.find("bad_alloc") != std::string::npos) {
        return "memory\t" + text;
    }
    std::string place;
    std::smatch match;
    if (std::regex_search(text, match, std::regex("\\b[Ll]ine:? ?#?([0-9]{1,9})\\b"))) {
        place = "line:" + match[1].str();
    } else if (std::regex_search(text, match, std::regex("\\boffset:? ?([0-9]{1,12})\\b"))) {
        place = "byte:" + match[1].str();
    }
    return "damaged\t" + place + "\t" + text;
}

// A file of points or lines only is sound, but leaves nothing once those are dropped.
bool NothingToDraw(const char* message) {
    const std::string text = message != nullptr ? message : "";
    return text.find("No meshes remaining") != std::string::npos ||
           text.find("contains no faces") != std::string::npos;
}

// Enough of a file's first bytes to tell its kind.
constexpr std::size_t kKindBytes = 4096;

// The first bytes of a file; a PLY header needs up to its whole length.
std::string Head(const std::string& path, std::size_t bytes) {
    std::ifstream file(path, std::ios::binary);
    std::string head(bytes, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(file.gcount()));
    return head;
}

// A text format given line by line whose last line has no end was cut short: the library reads
// what is there without a word.
bool CutWithinALine(const std::string& path, const std::string& extension,
                    const std::string& head) {
    static const char* const kLineFormats[] = {".obj", ".off", ".stl", ".ply"};
    if (std::find(std::begin(kLineFormats), std::end(kLineFormats), extension) ==
            std::end(kLineFormats) ||
        head.find('\0') != std::string::npos) {
        return false;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file || file.tellg() <= 0) {
        return false;
    }
    file.seekg(-1, std::ios::end);
    const int last = file.get();
    return last != '\n' && last != '\r';
}

std::int64_t FileSize(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).size();
}

// The model's bounding box, each mesh's corners in parts on threads of their own (the box is the
// same however they are split).
TModelBounds BoundsInParts(const TModel& model) {
    TModelBounds all;
    for (const TModelMesh& mesh : model.meshes) {
        const std::vector<std::size_t> parts = SplitIntoParts(mesh.indices.size());
        std::vector<TModelBounds> partBounds(parts.size() - 1);
        RunParts(partBounds.size(), [&](std::size_t part) {
            TModelView piece;
            piece.meshes.emplace_back();
            piece.meshes.back().positions = mesh.positions;
            piece.meshes.back().indices =
                std::span(mesh.indices).subspan(parts[part], parts[part + 1] - parts[part]);
            partBounds[part] = piece.Bounds();
        });
        for (const TModelBounds& bounds : partBounds) {
            for (std::size_t axis = 0; axis < 3 && !bounds.empty; ++axis) {
                all.min[axis] =
                    all.empty ? bounds.min[axis] : std::min(all.min[axis], bounds.min[axis]);
                all.max[axis] =
                    all.empty ? bounds.max[axis] : std::max(all.max[axis], bounds.max[axis]);
            }
            all.empty = all.empty && bounds.empty;
        }
    }
    return all;
}

std::optional<TModel> Finished(std::optional<TModel> model, bool fit, std::string& error,
                               std::vector<std::string>& warnings) {
    if (!model) {
        return std::nullopt;
    }
    model->sourceBounds = BoundsInParts(*model);
    const std::size_t far = DropFarTriangles(*model, model->sourceBounds);
    if (far > 0) {
        model->sourceBounds = BoundsInParts(*model);
    }
    if (!HasArea(ViewOf(*model))) {
        error = model->endsEarly ? "truncated" : "no-triangles";
        return std::nullopt;
    }
    if (model->endsEarly) {
        warnings.emplace_back("truncated");
    }
    if (model->droppedTriangles > 0) {
        warnings.push_back("dropped\t" + std::to_string(model->droppedTriangles));
    }
    if (far > 0) {
        warnings.push_back("far\t" + std::to_string(far));
    }
    model->positionBounds = model->sourceBounds;
    if (fit) {
        FitModel(*model, model->sourceBounds);
    } else if (FarFromOrigin(model->sourceBounds)) {
        SubtractCentre(*model, model->sourceBounds.Centre());
    }
    OrderBadlyOrderedMeshes(*model);
    return model;
}

// Damage the library found in an OBJ file's faces, without saying where: the line, where ours
// can tell.
void PlaceObjDamage(const std::string& path, const std::string& extension, std::string& error) {
    const std::string unplaced = "damaged\t\t";
    if (extension != ".obj" || error.rfind(unplaced, 0) != 0) {
        return;
    }
    if (const long line = ObjFaceDamageLine(path); line > 0) {
        error = "damaged\tline:" + std::to_string(line) + error.substr(unplaced.size() - 1);
    }
}

// A PLY file the library reads (for its colours or texture coordinates) fails it when cut short
// inside its body: our reader shows its first part, in the mesh's own colour.
std::optional<TModel> FirstPartOfCutPly(const std::string& path, const std::string& extension,
                                        bool fit, std::string& error,
                                        std::vector<std::string>& warnings) {
    if (extension != ".ply") {
        return std::nullopt;
    }
    std::string ours;
    std::optional<TModel> model = ReadPly(path, ours);
    if (!model || !model->endsEarly) {
        return std::nullopt;
    }
    return Finished(std::move(model), fit, error, warnings);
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

// Formats whose files are zip archives or hold compressed arrays: they unpack to many times their
// bytes before the model is built.
bool IsPacked(const std::string& path) {
    static const char* const kPacked[] = {".3mf", ".zae", ".amf", ".fbx", ".blend"};
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    return std::find(std::begin(kPacked), std::end(kPacked), extension) != std::end(kPacked);
}

// What the child may use: a runaway allocation in the library ends with a failed allocation.
void LimitResources(const std::string& path) {
    const rlim_t wanted = ImportMemoryLimit(FileSize(path), IsPacked(path));
#if !defined(__SANITIZE_ADDRESS__)
    // The hard limit leaves room for the pictures a model names (AllowForPicture).
    if (const rlim_t machine = ImportMemoryLimit(); machine > 0) {
        const rlimit limit{wanted, machine};
        setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)wanted;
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

std::int64_t MostCloudFileBytes() {
    return std::max(kMaxModelFileBytes, std::int64_t(ImportMemoryLimit() / 2));
}

std::uint64_t ImportMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return std::uint64_t(pages) * std::uint64_t(pageSize) / 4 * 3;
}

std::uint64_t ImportMemoryLimit(std::int64_t fileBytes, bool packed) {
    // The program's own libraries and heap, and a texture of 4096 x 4096 as it is converted.
    constexpr std::uint64_t kRoom = std::uint64_t(768) << 20;
    // A text format's model takes a few times its bytes, the library's copies included.
    constexpr std::uint64_t kPerFileByte = 48;
    // A zip archive unpacks to ten times its bytes and more.
    constexpr std::uint64_t kPerPackedByte = 480;
    const std::uint64_t machine = ImportMemoryLimit();
    const std::uint64_t wanted = kRoom + std::uint64_t(std::max<std::int64_t>(fileBytes, 0)) *
                                             (packed ? kPerPackedByte : kPerFileByte);
    return machine == 0 ? wanted : std::min(machine, wanted);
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
    for (const std::string& extension : PointCloudExtensions()) {
        extensions.push_back(extension);
    }
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    return extensions;
}

std::optional<TModel> ImportModelFile(const std::string& path, bool fit, std::string& error,
                                      std::vector<std::string>* warningsOut) {
    std::vector<std::string> ignored;
    std::vector<std::string>& warnings = warningsOut != nullptr ? *warningsOut : ignored;
    if (!CheckFile(path, error)) {
        return std::nullopt;
    }
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const bool ply = extension == ".ply";
    // Read once: what tells the file's kind, and a PLY's whole header, which decides how it is
    // read.
    const std::string head = Head(path, ply ? kMostPlyHeaderBytes : kKindBytes);
    const std::string kindHead = head.substr(0, kKindBytes);
    const bool cloud = IsPointCloudExtension(extension) || (ply && PlyHoldsOnlyPoints(head));
    const std::int64_t most = cloud ? MostCloudFileBytes() : kMaxModelFileBytes;
    if (FileSize(path) > most) {
        error = "too-large\t" + std::to_string(most >> 30);
        return std::nullopt;
    }
    if (cloud) {
        return ReadPointCloudFile(path, fit, error, warnings);
    }
    Assimp::Importer importer;
    if (extension.size() < 2 || !importer.IsExtensionSupported(extension)) {
        error = "unknown-type\t" + extension;
        return std::nullopt;
    }
    if (ply) {
        error = PlyHeaderDamage(head);
        if (!error.empty()) {
            return std::nullopt;
        }
    }
    if (ply && PlyIsOursToRead(head)) {
        return Finished(ReadPly(path, error), fit, error, warnings);
    }
    if (extension == ".stl" &&
        (IsPlainBinaryStl(kindHead, FileSize(path)) || IsCutBinaryStl(kindHead, FileSize(path)))) {
        return Finished(ReadBinaryStl(path, error), fit, error, warnings);
    }
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetIOHandler(new TRegularFilesOnly(warnings));
    std::vector<std::string> log;
    const aiScene* scene = nullptr;
    {
        const TLogScope logScope(log);
        scene = importer.ReadFile(path, kPostProcessing);
    }
    if (scene != nullptr) {
        DropUnusableNormals(*scene);
    }
    if (scene == nullptr) {
        const char* message = importer.GetErrorString();
        const bool cut = CutWithinALine(path, extension, kindHead) ||
                         TellsOfAnEarlyEnd({message != nullptr ? message : ""});
        error = NothingToDraw(message) ? "no-triangles" : ShortReason(message);
        PlaceObjDamage(path, extension, error);
        // What broke the reading is most likely the cut.
        if (cut && error.rfind("memory", 0) != 0) {
            const std::size_t words = error.rfind('\t');
            error = "truncated" + (words == std::string::npos ? "" : error.substr(words));
        }
        return FirstPartOfCutPly(path, extension, fit, error, warnings);
    }
    TModel model =
        TModelBuilder(*scene, std::filesystem::path(path).parent_path(), warnings).Build();
    model.endsEarly = TellsOfAnEarlyEnd(log) || CutWithinALine(path, extension, kindHead);
    // glTF is Y-up by definition.
    model.fileUp = extension == ".gltf" || extension == ".glb" ? 2 : UpAxisOf(*scene);
    // The library's copy is no longer needed while normals are made.
    importer.FreeScene();
    for (TModelMesh& mesh : model.meshes) {
        AddMissingNormals(mesh);
    }
    return Finished(std::move(model), fit, error, warnings);
}

int RunModelImport(const std::string& path, bool fit) {
    LimitResources(path);
    std::string error;
    std::vector<std::string> warnings;
    std::optional<TModel> model;
    try {
        const TShuffleAsRead shuffleAsRead;
        model = ImportModelFile(path, fit, error, &warnings);
    } catch (const std::bad_alloc&) {
        error = "memory";
    } catch (const std::exception& failure) {
        error = ShortReason(failure.what());
    }
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "warning\t%s\n", warning.c_str());
    }
    if (!model) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    ShuffleCloudPoints(*model);
    const bool written = SerializeModel(*model, [](const void* data, std::size_t size) {
        return WriteAll(STDOUT_FILENO, data, size);
    });
    return written ? 0 : 1;
}
