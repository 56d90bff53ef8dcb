#include "scene/MySkyBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

#include "camera/Camera.h"
#include "platform/GLPlatform.h"

namespace {

using TNames = std::array<QString, TSkyBox::FaceCount>;

const char* const kFaceCodes[TSkyBox::FaceCount] = {"-BK", "-FR", "-DN", "-UP", "-LF", "-RT"};
const char* const kDetailCode = "-STRU";

// One corner of a face: texture coordinates, then 0 for the minimum or 1 for the maximum of
// each axis.
struct TCorner {
    double s, t;
    int x, y, z;
};

// Seen from inside, every face shows its image upright and unmirrored.
constexpr TCorner kFaceCorners[TSkyBox::FaceCount][4] = {
    {{0, 0, 0, 0, 0}, {0, 1, 0, 1, 0}, {1, 1, 1, 1, 0}, {1, 0, 1, 0, 0}},  // BK, z min
    {{1, 0, 0, 0, 1}, {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, 0, 1}},  // FR, z max
    {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {1, 1, 1, 0, 1}, {1, 0, 1, 0, 0}},  // DN, y min
    {{0, 0, 0, 1, 0}, {0, 1, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 1, 1, 0}},  // UP, y max
    {{1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 1, 0, 1, 1}, {1, 1, 0, 1, 0}},  // LF, x min
    {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}},  // RT, x max
};

// The files of a folder by their lower-case names, so that a set copied from a system that
// ignores case ("S-BK.JPG", "s-bk.jpg") is found; an exact name always wins.
class TFolder {
  public:
    explicit TFolder(const QString& path) : path_(path.isEmpty() ? QString(".") : path) {
        QStringList names = QDir(path_).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        for (const QString& name : names) {
            byLowerCase_.try_emplace(name.toLower(), name);  // sorted: the first one wins
        }
    }

    // The path of the file of this name, or an empty string when there is none.
    QString Find(const QString& name) const {
        QString exact = path_ + "/" + name;
        if (QFileInfo(exact).isFile()) {
            return exact;
        }
        const auto match = byLowerCase_.find(name.toLower());
        return match == byLowerCase_.end() ? QString() : path_ + "/" + match->second;
    }

  private:
    QString path_;
    std::map<QString, QString> byLowerCase_;
};

struct TSet {
    TNames names;  // as the set is named
    TNames paths;  // as found on disk; empty where missing

    int Found() const {
        return int(std::count_if(paths.begin(), paths.end(),
                                 [](const QString& p) { return !p.isEmpty(); }));
    }
    bool Complete() const { return Found() == TSkyBox::FaceCount; }
    QStringList Missing() const {
        QStringList missing;
        for (int i = 0; i < TSkyBox::FaceCount; ++i) {
            if (paths[i].isEmpty()) {
                missing << names[i];
            }
        }
        return missing;
    }
};

TSet FindSet(const TFolder& folder, const QString& baseName, const QString& code,
             const QString& extension) {
    TSet set;
    for (int i = 0; i < TSkyBox::FaceCount; ++i) {
        set.names[i] = baseName + kFaceCodes[i] + code + extension;
        set.paths[i] = folder.Find(set.names[i]);
    }
    return set;
}

std::shared_future<TSkyBoxPictures::TPicture> Decode(const QString& path) {
    return std::async(
               std::launch::async,
               [file = QFile::encodeName(path).toStdString()] { return DecodeImageFile(file); })
        .share();
}

}  // namespace

TSkyBox::TSkyBox() = default;

TSkyBox::~TSkyBox() {
    if (List != 0) {
        glDeleteLists(List, 1);
    }
    if (FacesLoaded) {
        for (auto& face : Faces) {
            face.reset();
        }
    }
    if (DetailsLoaded) {
        for (auto& detail : Details) {
            detail.reset();
        }
    }
}

void TSkyBox::LoadTextures() {
    LoadTextures(TSkyBoxPictures(Folder, BaseName));
}

void TSkyBox::LoadTextures(const TSkyBoxPictures& pictures) {
    Load(pictures, false);
}

void TSkyBox::LoadBaseLevels(std::shared_ptr<const TSkyBoxPictures> pictures) {
    Load(*pictures, true);
    if (!pendingMipmaps_.empty()) {
        pendingPictures_ = std::move(pictures);
    }
}

void TSkyBox::Load(const TSkyBoxPictures& pictures, bool baseLevelsOnly) {
    Ready = false;
    DetailsLoaded = false;
    MissingFaces = pictures.MissingFaces();
    DamagedFaces.clear();
    pendingMipmaps_.clear();
    pendingPictures_.reset();
    if (!pictures.HasFaces()) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    for (int i = 0; i < FaceCount; ++i) {
        if (!MakeTexture(Faces[i], i, false, pictures, baseLevelsOnly)) {
            DamagedFaces << pictures.FaceName(i);
        }
        FacesLoaded = true;
        if (pictures.HasDetails()) {
            MakeTexture(Details[i], i, true, pictures, baseLevelsOnly);
            DetailsLoaded = true;
        }
    }
    glDisable(GL_TEXTURE_2D);
    // A face without its picture would show another face's: the box is whole or not drawn.
    if (DamagedFaces.isEmpty() && BuildList(1024, 1024, 1024)) {
        Ready = true;
    }
}

// False when the file could not be read: its face is left without a texture.
bool TSkyBox::MakeTexture(std::unique_ptr<TVindralBmp>& image, int picture, bool detail,
                          const TSkyBoxPictures& pictures, bool baseLevelOnly) {
    if (!image) {
        image = std::make_unique<TVindralBmp>();
    }
    image->FileName = detail ? pictures.DetailPath(picture) : pictures.FacePath(picture);
    image->SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    const TSkyBoxPictures::TPicture& decoded =
        detail ? pictures.Detail(picture) : pictures.Face(picture);
    if (!decoded) {
        return false;
    }
    if (!baseLevelOnly) {
        image->CreateTexture(*decoded);
    } else if (image->CreateBaseLevel(*decoded)) {
        pendingMipmaps_.push_back({image.get(), picture, detail});
    }
    return true;
}

void TSkyBox::BuildPendingMipmaps() {
    if (pendingMipmaps_.empty()) {
        return;
    }
    const TPendingMipmaps next = pendingMipmaps_.front();
    pendingMipmaps_.erase(pendingMipmaps_.begin());
    const TSkyBoxPictures::TPicture& decoded =
        next.detail ? pendingPictures_->Detail(next.picture) : pendingPictures_->Face(next.picture);
    if (decoded) {
        next.texture->BuildMipmaps(*decoded);
    }
    if (pendingMipmaps_.empty()) {
        pendingPictures_.reset();  // every texture holds its pictures now
    }
}

TSkyBoxPictures::TSkyBoxPictures(const QString& folder, const QString& baseName)
    : folder_(folder), baseName_(baseName) {
    const TFolder files(folder);
    TSet faces = FindSet(files, baseName, "", ".jpg");
    TSet details = FindSet(files, baseName, kDetailCode, ".jpg");
    const bool jpgFaces = faces.Complete();
    const bool jpgDetails = details.Complete();
    bool bmpFaces = false;
    bool bmpDetails = false;
    if (!jpgFaces) {
        // .jpg and .bmp faces are never mixed; .jpg details may go with .bmp faces.
        const TSet jpg = faces;
        faces = FindSet(files, baseName, "", ".bmp");
        if (!jpgDetails) {
            details = FindSet(files, baseName, kDetailCode, ".bmp");
        }
        bmpFaces = faces.Complete();
        bmpDetails = !jpgDetails && details.Complete();
        if (!bmpFaces) {
            missingFaces_ = (jpg.Found() >= faces.Found() ? jpg : faces).Missing();
        }
    }
    hasFaces_ = jpgFaces || bmpFaces;
    hasDetails_ = hasFaces_ && (jpgDetails || bmpDetails);
    faceNames_ = faces.names;
    facePaths_ = faces.paths;
    detailPaths_ = details.paths;
    for (int i = 0; hasFaces_ && i < TSkyBox::FaceCount; ++i) {
        faces_[i] = Decode(facePaths_[i]);
        if (hasDetails_) {
            details_[i] = Decode(detailPaths_[i]);
        }
    }
}

// The last owner of a decode that is still running waits for it.
TSkyBoxPictures::~TSkyBoxPictures() = default;

bool TSkyBox::BuildList(double sizeX, double sizeY, double sizeZ) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < 1 || units > 1024) {
        return false;
    }
    if (glIsList(List)) {
        glDeleteLists(List, 1);
    }
    List = glGenLists(1);
    glNewList(List, GL_COMPILE);
    const double x[2] = {-sizeX / 2, -sizeX / 2 + sizeX};
    const double y[2] = {-sizeY / 2, -sizeY / 2 + sizeY};
    const double z[2] = {-sizeZ / 2, -sizeZ / 2 + sizeZ};
    const TMultiTexCoord2dProc multiTexCoord = CurrentExtensions().MultiTexCoord2d;
    for (int face = 0; face < FaceCount; ++face) {
        if (Faces[face] && face == 0) {
            Faces[face]->BindUnit(GL_TEXTURE0);
        } else if (Faces[face]) {
            Faces[face]->Bind();
        }
        glBegin(GL_QUADS);
        for (const TCorner& corner : kFaceCorners[face]) {
            if (multiTexCoord != nullptr) {
                multiTexCoord(GL_TEXTURE0, corner.s, corner.t);
            } else {
                glTexCoord2d(corner.s, corner.t);  // the same unit 0 without the entry point
            }
            glVertex3d(x[corner.x], y[corner.y], z[corner.z]);
        }
        glEnd();
    }
    if (DetailsLoaded && Details[0]) {
        Details[0]->BindUnit(GL_TEXTURE1);
    }
    glEndList();
    return true;
}

void TSkyBox::Draw(TCamera** camera) {
    if (!Ready || !Enabled) {
        return;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    if (camera != nullptr && *camera != nullptr) {
        (*camera)->ApplyViewAtEye();  // centred on the eye: the box never comes nearer
    }
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);  // behind everything drawn after it
    glLoadName(SelectionName);
    glCallList(List);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glPopAttrib();
}
