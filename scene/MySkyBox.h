#pragma once

#include <GL/gl.h>

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "scene/VindralBmp.h"

class TCamera;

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
    // view's context current. Names match whatever their case; an exact name wins.
    void LoadTextures();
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
};
