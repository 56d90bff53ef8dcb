#pragma once

#include <GL/gl.h>

#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "scene/VindralBmp.h"

class TCamera;
class TSkyBoxPictures;

// A textured cube around the viewer: six face images found by a common name, compiled once into
// one display list and drawn centred on the eye, behind everything else.
class TSkyBox {
  public:
    // Face order: BK (z min), FR (z max), DN (y min), UP (y max), LF (x min), RT (x max).
    static constexpr int FaceCount = 6;

    TSkyBox();
    virtual ~TSkyBox();
    TSkyBox(const TSkyBox&) = delete;
    TSkyBox& operator=(const TSkyBox&) = delete;

    // Loads a complete set of faces (and details) from Folder and builds the list; needs the
    // view's context current. Names match whatever their case; an exact name wins. A set with
    // a face that cannot be read is not made Ready.
    void LoadTextures();
    // The same with pictures looked up and decoded beforehand: one decode serves every view.
    void LoadTextures(const TSkyBoxPictures& pictures);
    // The same, but the textures get their base levels alone (all that the box's GL_LINEAR
    // minification samples, so the picture is the same) and the box keeps the pictures until
    // BuildPendingMipmaps has added the other levels.
    void LoadBaseLevels(std::shared_ptr<const TSkyBoxPictures> pictures);
    bool MipmapsPending() const { return !pendingMipmaps_.empty(); }
    // Adds the other levels to the next texture that lacks them, as LoadTextures would have
    // made them; needs the view's context current.
    void BuildPendingMipmaps();
    bool BuildList(double sizeX, double sizeY, double sizeZ);
    // Draws the box around the eye of the camera behind `camera`; leaves the state as it found it.
    void Draw(TCamera** camera);

    GLuint SelectionName = 0;
    std::array<std::unique_ptr<TVindralBmp>, FaceCount> Faces;
    bool FacesLoaded = false;
    std::array<std::unique_ptr<TVindralBmp>, FaceCount> Details;
    GLuint List = 0;
    bool Enabled = false;
    QString BaseName;
    bool DetailsLoaded = false;
    bool Ready = false;
    // Where the face files are looked up; empty means the working directory.
    QString Folder;
    // After LoadTextures, the face files that kept the box from being complete: those of the
    // nearest set that do not exist, and those that exist but could not be read.
    QStringList MissingFaces;
    QStringList DamagedFaces;

  private:
    struct TPendingMipmaps {
        TVindralBmp* texture;
        int picture;
        bool detail;
    };
    void Load(const TSkyBoxPictures& pictures, bool baseLevelsOnly);
    bool MakeTexture(std::unique_ptr<TVindralBmp>& image, int picture, bool detail,
                     const TSkyBoxPictures& pictures, bool baseLevelOnly);

    std::shared_ptr<const TSkyBoxPictures> pendingPictures_;
    std::vector<TPendingMipmaps> pendingMipmaps_;
};

// The face and detail pictures of one sky box, looked up as LoadTextures looks them up and
// decoded without a context. Each picture decodes on a worker thread of its own from
// construction on, while the caller goes on (making the contexts, say).
class TSkyBoxPictures {
  public:
    TSkyBoxPictures(const QString& folder, const QString& baseName);
    ~TSkyBoxPictures();
    TSkyBoxPictures(const TSkyBoxPictures&) = delete;
    TSkyBoxPictures& operator=(const TSkyBoxPictures&) = delete;

    using TPicture = std::optional<TDecodedImage>;

    const QString& Folder() const { return folder_; }
    const QString& BaseName() const { return baseName_; }
    // A complete set of faces was found; its details are used only when they are complete too.
    bool HasFaces() const { return hasFaces_; }
    bool HasDetails() const { return hasDetails_; }
    // The files of the nearest face set that do not exist, when no set is complete.
    const QStringList& MissingFaces() const { return missingFaces_; }
    const QString& FaceName(int i) const { return faceNames_[i]; }
    const QString& FacePath(int i) const { return facePaths_[i]; }
    const QString& DetailPath(int i) const { return detailPaths_[i]; }
    // Wait for the picture; empty when the file could not be read.
    const TPicture& Face(int i) const { return faces_[i].get(); }
    const TPicture& Detail(int i) const { return details_[i].get(); }

  private:
    using TNames = std::array<QString, TSkyBox::FaceCount>;
    QString folder_;
    QString baseName_;
    bool hasFaces_ = false;
    bool hasDetails_ = false;
    QStringList missingFaces_;
    TNames faceNames_;
    TNames facePaths_;
    TNames detailPaths_;
    std::array<std::shared_future<TPicture>, TSkyBox::FaceCount> faces_;
    std::array<std::shared_future<TPicture>, TSkyBox::FaceCount> details_;
};
