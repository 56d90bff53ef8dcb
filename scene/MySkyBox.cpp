#include "scene/MySkyBox.h"

#include <QFileInfo>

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

TNames FileNames(const QString& baseName, const QString& code, const QString& extension) {
    TNames names;
    for (int i = 0; i < TSkyBox::FaceCount; ++i) {
        names[i] = "./" + baseName + kFaceCodes[i] + code + extension;
    }
    return names;
}

bool AllExist(const TNames& names) {
    bool all = true;
    for (const QString& name : names) {
        all = QFileInfo(name).isFile() && all;
    }
    return all;
}

void LoadImage(std::unique_ptr<TVindralBmp>& image, const QString& fileName) {
    if (!image) {
        image = std::make_unique<TVindralBmp>();
    }
    image->LoadFile(fileName);  // a file that cannot be read leaves its face without a texture
    image->SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    image->CreateTexture();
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
    Ready = false;
    DetailsLoaded = false;
    TNames faces = FileNames(BaseName, "", ".jpg");
    TNames details = FileNames(BaseName, kDetailCode, ".jpg");
    const bool jpgFaces = AllExist(faces);
    const bool jpgDetails = AllExist(details);
    bool bmpFaces = false;
    bool bmpDetails = false;
    if (!jpgFaces) {
        // .jpg and .bmp faces are never mixed; .jpg details may go with .bmp faces.
        faces = FileNames(BaseName, "", ".bmp");
        if (!jpgDetails) {
            details = FileNames(BaseName, kDetailCode, ".bmp");
        }
        bmpFaces = AllExist(faces);
        bmpDetails = !jpgDetails && AllExist(details);
    }
    if (!jpgFaces && !bmpFaces) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    for (int i = 0; i < FaceCount; ++i) {
        LoadImage(Faces[i], faces[i]);
        FacesLoaded = true;
        if (jpgDetails || bmpDetails) {
            LoadImage(Details[i], details[i]);
            DetailsLoaded = true;
        }
    }
    glDisable(GL_TEXTURE_2D);
    if (BuildList(1024, 1024, 1024)) {
        Ready = true;
    }
}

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
