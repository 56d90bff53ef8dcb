/*
 * Checks TSkyBox against image files written into a temporary current directory: which set of
 * files it takes, what it reports as missing or damaged, which GL objects it makes and deletes,
 * and what it draws. The selection tests run in a fixture's test context and look at the box's
 * fields and GL names. The tests of the picture itself need a window on screen, whose back buffer
 * they read pixel by pixel. Solid or quadrant colours stand for the faces, so one pixel tells
 * which face was drawn and which way up. One test instead compares the edges of the program's own
 * six pictures without drawing them.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "camera/Camera.h"
#include "scene/MySkyBox.h"
#include "tests/ImageFiles.h"
#include "tests/TestSupport.h"

// Failure messages show colours as numbers.
static void PrintTo(const TRgb& c, std::ostream* out) {
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

namespace {

// The index is the face number throughout: the arrays Faces and Details, the tables of expected
// values and kFrames all follow this order. WriteSet with a count of 5 therefore leaves out RT,
// and face 1 in a condition means FR.
const char* const kCodes[6] = {"BK", "FR", "DN", "UP", "LF", "RT"};

// Works in a temporary folder as the current directory, as the program works in its own.
class InTemporaryFolder {
  public:
    // The old directory is read before the current one changes. Objects may be nested, as in the
    // fixture and its test cases, because each goes back to the directory it found; they must end
    // in reverse order of creation.
    InTemporaryFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // Leaves the folder before dir_ is destroyed, since members go after this body has run.
    // Otherwise the program would stand in a directory being removed.
    ~InTemporaryFolder() { QDir::setCurrent(previous_); }

    // Writes the first `count` faces of a set: "S-BK.jpg", or "S-BK-STRU.bmp" for details.
    void WriteSet(const QString& extension, bool details, int count, std::uint8_t red) const {
        for (int i = 0; i < count; ++i) {
            const QString name =
                QString("S-%1%2%3").arg(kCodes[i], details ? "-STRU" : "", extension);
            // Green carries the face number, from 0 for BK to 40 * 5 = 200 for RT, which still
            // fits a byte; red is the caller's mark for the whole set.
            WriteFile(dir_.path(), name, SolidImage(extension, 4, red, std::uint8_t(40 * i), 0));
        }
    }

  private:
    QTemporaryDir dir_;
    QString previous_;
};

class SkyBoxSelection : public ::testing::Test {
  protected:
    // Declared first and so destroyed last. A TSkyBox local to a test body is gone before it, and
    // can delete its textures and list while the context exists.
    TestGLContext gl;
    InTemporaryFolder folder;
};

TEST_F(SkyBoxSelection, OnlyCompleteSetsAreLoaded) {
    struct Files {
        int jpgFaces, jpgDetails, bmpFaces, bmpDetails;
    };
    // Faces and details are chosen separately, and a set counts only with all six files. With {5,
    // 0, 6, 0} the jpg faces fall one short, so the bmp faces are taken and no details are; with
    // {0, 6, 6, 6} bmp faces go with jpg details, since jpg is tried first for both.
    const struct {
        const char* what;
        Files files;
        QString faces, details;  // the extension each set is taken from; empty: not loaded
    } cases[] = {
        {"jpg faces and details", {6, 6, 6, 6}, ".jpg", ".jpg"},
        {"jpg faces without details", {6, 5, 6, 6}, ".jpg", ""},
        {"five jpg faces, six bmp", {5, 0, 6, 0}, ".bmp", ""},
        {"five jpg faces, five bmp", {5, 6, 5, 6}, "", ""},
        {"bmp faces with jpg details", {0, 6, 6, 6}, ".bmp", ".jpg"},
        {"bmp faces and details", {0, 5, 6, 6}, ".bmp", ".bmp"},
        {"no files", {0, 0, 0, 0}, "", ""},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that files of the case before cannot complete a set that
        // should be short.
        InTemporaryFolder caseFolder;
        caseFolder.WriteSet(".jpg", false, c.files.jpgFaces, 10);
        caseFolder.WriteSet(".jpg", true, c.files.jpgDetails, 20);
        caseFolder.WriteSet(".bmp", false, c.files.bmpFaces, 30);
        caseFolder.WriteSet(".bmp", true, c.files.bmpDetails, 40);
        TSkyBox sky;
        sky.BaseName = "S";
        sky.Enabled = true;
        sky.LoadTextures();
        EXPECT_EQ(sky.Ready, !c.faces.isEmpty()) << c.what;
        EXPECT_EQ(sky.FacesLoaded, !c.faces.isEmpty()) << c.what;
        EXPECT_EQ(sky.DetailsLoaded, !c.details.isEmpty()) << c.what;
        for (int i = 0; i < 6; ++i) {
            // The box's Folder is not set here, and the expected names then start with "./".
            const QString face = QString("./S-%1%2").arg(kCodes[i], c.faces);
            const QString detail = QString("./S-%1-STRU%2").arg(kCodes[i], c.details);
            ASSERT_EQ(sky.Faces[i] != nullptr, !c.faces.isEmpty()) << c.what;
            ASSERT_EQ(sky.Details[i] != nullptr, !c.details.isEmpty()) << c.what;
            if (sky.Faces[i]) {
                EXPECT_EQ(sky.Faces[i]->FileName, face) << c.what;
                EXPECT_NE(sky.Faces[i]->TextureName, 0u) << c.what;
                // With repeating coordinates, linear filtering at a face's border would mix in the
                // opposite edge of the same picture and draw a visible line where two faces meet.
                EXPECT_EQ(sky.Faces[i]->WrapS, GLenum(GL_CLAMP_TO_EDGE));
                EXPECT_EQ(sky.Faces[i]->WrapT, GLenum(GL_CLAMP_TO_EDGE));
            }
            if (sky.Details[i]) {
                EXPECT_EQ(sky.Details[i]->FileName, detail) << c.what;
                EXPECT_NE(sky.Details[i]->TextureName, 0u) << c.what;
            }
        }
        EXPECT_EQ(sky.List != 0, !c.faces.isEmpty()) << c.what;
    }
    // A GL error stays recorded until it is asked for, so this one check covers the loading in
    // every case above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A set copied from a system that ignores case keeps its names' case; the exact name wins.
TEST_F(SkyBoxSelection, FaceFilesAreFoundWhateverTheCaseOfTheirNames) {
    // Rows with two patterns write two files per face whose names differ in case alone, which
    // needs a file system that tells them apart. In the row without an exact name, the expected
    // file is the one that sorts first by character code: "S" comes before "s".
    const struct {
        const char* what;
        QStringList written;  // {BK} stands for each face code, {bk} for it in lower case
        QString found;        // the name each face is taken from
    } cases[] = {
        {"upper-case extension", {"S-{BK}.JPG"}, "S-{BK}.JPG"},
        {"all lower case", {"s-{bk}.jpg"}, "s-{bk}.jpg"},
        {"exact and lower case", {"s-{bk}.jpg", "S-{BK}.jpg"}, "S-{BK}.jpg"},
        {"two case variants, no exact one", {"s-{bk}.JPG", "S-{bk}.Jpg"}, "S-{bk}.Jpg"},
        {"bitmaps in upper case", {"S-{BK}.BMP"}, "S-{BK}.BMP"},
    };
    for (const auto& c : cases) {
        InTemporaryFolder caseFolder;
        // The pattern is taken by value because replace changes the string it is called on. For i
        // = 1, "S-{bk}.Jpg" becomes "S-fr.Jpg"; replace minds case, so the two placeholders do not
        // touch each other.
        const auto named = [](QString pattern, int i) {
            return pattern.replace("{BK}", kCodes[i]).replace("{bk}", QString(kCodes[i]).toLower());
        };
        for (int i = 0; i < 6; ++i) {
            for (const QString& pattern : c.written) {
                const QString name = named(pattern, i);
                // The picture's format is chosen by the last four characters in lower case, so
                // "S-BK.JPG" gets real jpg content and differs from an ordinary file in its name
                // alone.
                WriteFile(QDir::currentPath(), name,
                          SolidImage(name.right(4).toLower(), 4, 9, 9, 9));
            }
        }
        TSkyBox sky;
        sky.BaseName = "S";
        sky.LoadTextures();
        ASSERT_TRUE(sky.Ready) << c.what;
        EXPECT_TRUE(sky.MissingFaces.isEmpty()) << c.what;
        EXPECT_TRUE(sky.DamagedFaces.isEmpty()) << c.what;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(sky.Faces[i]->FileName, "./" + named(c.found, i)) << c.what;
            EXPECT_NE(sky.Faces[i]->TextureName, 0u) << c.what;
        }
    }
}

TEST_F(SkyBoxSelection, TheFolderNamesWhereTheFacesAreLookedUp) {
    // The fixture's current directory stays empty in this test, so a lookup that ignored Folder
    // would find no face.
    QTemporaryDir elsewhere;
    for (int i = 0; i < 6; ++i) {
        WriteFile(elsewhere.path(), QString("S-%1.jpg").arg(kCodes[i]),
                  SolidImage(".jpg", 4, 9, 9, 9));
    }
    TSkyBox sky;
    sky.BaseName = "S";
    sky.Folder = elsewhere.path();
    sky.LoadTextures();
    ASSERT_TRUE(sky.Ready);
    EXPECT_EQ(sky.Faces[0]->FileName, elsewhere.path() + "/S-BK.jpg");
}

// What keeps a box from being complete is named: the missing faces of the set that came
// nearest, or every face of the first choice when there is none at all.
TEST_F(SkyBoxSelection, TheFacesThatKeepTheBoxIncompleteAreNamed) {
    // For 1 jpg and 4 bmp faces, the jpg set lacks five and the bmp set two, so the two bmp names
    // are expected. The lists are compared in order, so the names must come in the order of the
    // faces.
    const struct {
        const char* what;
        int jpgFaces, bmpFaces;
        QStringList missing;
    } cases[] = {
        {"complete", 6, 0, {}},
        {"one jpg missing", 5, 2, {"S-RT.jpg"}},
        {"bmp set nearer", 1, 4, {"S-LF.bmp", "S-RT.bmp"}},
        {"tie goes to jpg", 3, 3, {"S-UP.jpg", "S-LF.jpg", "S-RT.jpg"}},
        {"nothing", 0, 0, {"S-BK.jpg", "S-FR.jpg", "S-DN.jpg", "S-UP.jpg", "S-LF.jpg", "S-RT.jpg"}},
    };
    for (const auto& c : cases) {
        InTemporaryFolder caseFolder;
        caseFolder.WriteSet(".jpg", false, c.jpgFaces, 10);
        caseFolder.WriteSet(".bmp", false, c.bmpFaces, 30);
        TSkyBox sky;
        sky.BaseName = "S";
        sky.LoadTextures();
        EXPECT_EQ(sky.MissingFaces, c.missing) << c.what;
        EXPECT_TRUE(sky.DamagedFaces.isEmpty()) << c.what;
    }
}

// Drawn, the face would show another face's picture: the box is not drawn at all.
TEST_F(SkyBoxSelection, AnUnreadableFaceKeepsTheBoxFromBeingDrawn) {
    folder.WriteSet(".jpg", false, 6, 10);
    // Replaces the good FR file just written. All six files exist, so the set is still chosen and
    // the fault shows up in decoding: the face belongs in DamagedFaces, not in MissingFaces.
    WriteFile(QDir::currentPath(), "S-FR.jpg", {0xFF, 0xD8, 0xFF});  // cut short
    TSkyBox sky;
    sky.BaseName = "S";
    sky.Enabled = true;
    sky.LoadTextures();
    EXPECT_FALSE(sky.Ready);
    EXPECT_EQ(sky.List, 0u);
    for (int i = 0; i < 6; ++i) {
        // The damaged face still has its object, with texture name 0, and the other five keep
        // their textures although the box is not Ready.
        EXPECT_EQ(sky.Faces[i]->TextureName != 0, i != 1) << kCodes[i];
    }
    EXPECT_EQ(sky.DamagedFaces, QStringList{"S-FR.jpg"});
    EXPECT_TRUE(sky.MissingFaces.isEmpty());
    // Starts as true, so the check passes only if the query really wrote false: loading must not
    // leave texturing switched on.
    GLboolean texturing = GL_TRUE;
    glGetBooleanv(GL_TEXTURE_2D, &texturing);
    EXPECT_FALSE(texturing);
}

TEST_F(SkyBoxSelection, DestructionDeletesTheListAndTheTextures) {
    folder.WriteSet(".bmp", false, 6, 10);
    folder.WriteSet(".bmp", true, 6, 20);
    std::vector<GLuint> textures;
    GLuint list = 0;
    {
        // The inner block ends the box's life while the fixture's context is still there, so the
        // names copied out of it can be asked about afterwards.
        TSkyBox sky;
        sky.BaseName = "S";
        sky.LoadTextures();
        ASSERT_TRUE(sky.Ready);
        list = sky.List;
        for (int i = 0; i < 6; ++i) {
            textures.push_back(sky.Faces[i]->TextureName);
            textures.push_back(sky.Details[i]->TextureName);
        }
        // Shows that the name was a list before, so that the same question answered with no below
        // means it was deleted.
        ASSERT_TRUE(glIsList(list));
    }
    EXPECT_FALSE(glIsList(list));
    for (GLuint texture : textures) {
        EXPECT_FALSE(glIsTexture(texture)) << texture;
    }
}

// A small window on screen with a context of its own: its back buffer holds what was drawn.
class ShownView {
  public:
    // A constructor cannot report failure, so a window that is never exposed leaves rc_ null.
    // Tests must assert Ready() before they draw or read.
    explicit ShownView(int side) : side_(side) {
        QWindow* window = ViewWindow(surface_.get());
        window->setGeometry(20, 20, side, side);
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            return;  // not Ready()
        }
        rc_ = CreateRenderingContext(surface_.get());
        ActivateRenderingContext(surface_.get(), rc_);
        glViewport(0, 0, side, side);
    }
    ~ShownView() {
        ::MakeCurrent(surface_.get(), nullptr);
        DeleteContext(rc_);
    }
    // Exposure is asked for again because the pixels of a window's covered or hidden parts have no
    // defined content in GL.
    bool Ready() const { return rc_ != nullptr && IsExposed(surface_.get()); }
    // Takes fractions of the side from the bottom left corner, as GL counts rows upwards: with
    // side 64, (0.25, 0.75) is pixel (16, 48), in the upper left quarter. Fractions must stay
    // below 1. The back buffer is read because nothing here swaps it to the screen.
    TRgb Pixel(double fx, double fy) const {
        glFinish();
        unsigned char rgba[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(int(fx * side_), int(fy * side_), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

  private:
    int side_;
    THiddenSurface surface_ = CreateHiddenSurface();
    TRenderingContext rc_ = nullptr;
};

// Face i: red 40 (i + 1); green tells the quadrant of the picture as it is seen.
constexpr int kTopLeft = 60, kTopRight = 120, kBottomLeft = 180, kBottomRight = 240;

TBytes QuadrantFace(int face) {
    BmpLayout bmp;
    bmp.width = 8;
    bmp.height = 8;
    for (int row = 0; row < 8; ++row) {  // stored bottom row first
        for (int x = 0; x < 8; ++x) {
            // Rows are stored from the bottom, so rows 4 to 7 are the upper half of the picture as
            // seen.
            const bool top = row >= 4;
            const bool left = x < 4;
            const int green =
                top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
            // A bitmap stores blue, green, red. The top left of BK is thus seen as (40, 60, 0),
            // and the largest red, for RT, is 40 * 6 = 240.
            bmp.pixels.insert(bmp.pixels.end(),
                              {0, std::uint8_t(green), std::uint8_t(40 * (face + 1))});
        }
    }
    return MakeBmp(bmp);
}

TEST(SkyBoxList, EachFaceShowsItsOwnImageUprightFromInside) {
    ShownView view(64);
    ASSERT_TRUE(view.Ready());
    InTemporaryFolder folder;
    for (int i = 0; i < 6; ++i) {
        WriteFile(QDir::currentPath(), QString("S-%1.bmp").arg(kCodes[i]), QuadrantFace(i));
    }
    TSkyBox sky;
    sky.BaseName = "S";
    sky.LoadTextures();
    ASSERT_TRUE(sky.Ready);

    // Looking at each face from the centre with a 90 degree view, the face fills the picture.
    // The floor (DN) is seen mirrored when the screen's up is +z: its left edge lies at +x.
    const struct {
        // A view direction, the up vector and the greens expected in the four quarters of the
        // screen. The screen's right is direction x up: for DN (0, -1, 0) x (0, 0, 1) = (-1, 0,
        // 0), against the picture's own s axis, so left and right change places; for UP it is (1,
        // 0, 0) and they do not.
        int face;
        double dx, dy, dz, ux, uy, uz;
        int upperLeft, upperRight, lowerLeft, lowerRight;
    } views[] = {
        {0, 0, 0, -1, 0, 1, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {1, 0, 0, 1, 0, 1, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {2, 0, -1, 0, 0, 0, 1, kTopRight, kTopLeft, kBottomRight, kBottomLeft},
        {3, 0, 1, 0, 0, 0, 1, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {4, -1, 0, 0, 0, 1, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {5, 1, 0, 0, 0, 1, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
    };
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 90 degrees and aspect 1 the edges of the view run at 45 degrees, exactly through the
    // edges of a cube's face seen from its centre.
    gluPerspective(90, 1, 1, 2048);
    glMatrixMode(GL_MODELVIEW);
    // The list is called directly, without Draw, so the test sets up the state itself. The loop
    // clears colour alone, so depth testing must be off; white leaves the texture's colours
    // unchanged when the two are multiplied.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    for (const auto& v : views) {
        // No face contains blue, so a pixel that was not covered cannot pass for one that was.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 0, v.dx, v.dy, v.dz, v.ux, v.uy, v.uz);
        glBindTexture(GL_TEXTURE_2D, 0);  // the list brings its own bindings
        glCallList(sky.List);
        const int red = 40 * (v.face + 1);
        // The four points lie in the middle of the quarters, two texels from the nearest change of
        // colour, so filtering cannot blend two greens.
        EXPECT_EQ(view.Pixel(0.25, 0.75), (TRgb{red, v.upperLeft, 0})) << kCodes[v.face];
        EXPECT_EQ(view.Pixel(0.75, 0.75), (TRgb{red, v.upperRight, 0})) << kCodes[v.face];
        EXPECT_EQ(view.Pixel(0.25, 0.25), (TRgb{red, v.lowerLeft, 0})) << kCodes[v.face];
        EXPECT_EQ(view.Pixel(0.75, 0.25), (TRgb{red, v.lowerRight, 0})) << kCodes[v.face];
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

namespace {

// The faces as the sky box lays them out (cube of half size 1): the corner with texture
// coordinates (0, 0) and the edges along which s and t grow to 1.
struct FaceFrame {
    // sAxis and tAxis span the whole face and so have length 2. normalAxis is the coordinate that
    // stays constant over the face: 0 for x, 1 for y, 2 for z.
    std::array<double, 3> origin, sAxis, tAxis;
    int normalAxis;
};

const FaceFrame kFrames[6] = {
    {{-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, 2},  // BK
    {{1, -1, 1}, {-2, 0, 0}, {0, 2, 0}, 2},   // FR
    {{-1, -1, -1}, {2, 0, 0}, {0, 0, 2}, 1},  // DN
    {{-1, 1, -1}, {2, 0, 0}, {0, 0, 2}, 1},   // UP
    {{-1, -1, 1}, {0, 0, -2}, {0, 2, 0}, 0},  // LF
    {{1, -1, -1}, {0, 0, 2}, {0, 2, 0}, 0},   // RT
};

// For FR with s = 0.25 and t = 0.5 this gives (1 - 0.5, -1 + 1, 1) = (0.5, 0, 1).
std::array<double, 3> PointOn(const FaceFrame& f, double s, double t) {
    std::array<double, 3> p{};
    for (int a = 0; a < 3; ++a) {
        p[a] = f.origin[a] + s * f.sAxis[a] + t * f.tAxis[a];
    }
    return p;
}

// The pixel of `image` (laid out as face `f`) nearest to the surface point p.
TRgb PixelNear(const TVindralBmp& image, const FaceFrame& f, const std::array<double, 3>& p) {
    // The inverse of PointOn: the dot product of the offset with an axis of length 2 is 4 times
    // the coordinate, hence the division by 4. It needs p to lie on the face's plane.
    double s = 0, t = 0;
    for (int a = 0; a < 3; ++a) {
        s += (p[a] - f.origin[a]) * f.sAxis[a] / 4;
        t += (p[a] - f.origin[a]) * f.tAxis[a] / 4;
    }
    // A point on the far edge has s = 1, which would give column 1024 of 1024; the clamp takes the
    // last column, 1023. Row 0 belongs to t = 0, the lower edge of the wall faces.
    const int col = std::clamp(int(s * image.Width), 0, image.Width - 1);
    const int row = std::clamp(int(t * image.Height), 0, image.Height - 1);
    const std::uint8_t* px = image.Pixels.get() + (std::int64_t(row) * image.Width + col) * 4;
    return {px[0], px[1], px[2]};
}

}  // namespace

TEST(OurSkyBox, SixFacesMeetWithoutSeams) {
    TestGLContext gl;
    std::array<TVindralBmp, 6> faces;
    for (int i = 0; i < 6; ++i) {
        const QString name = QString(TWINCAM_ASSETS_DIR "/S-%1.jpg").arg(kCodes[i]);
        ASSERT_TRUE(faces[i].LoadFile(name)) << name.toStdString();
        EXPECT_EQ(faces[i].Width, 1024);
        EXPECT_EQ(faces[i].Height, 1024);
    }
    const int samples = 256;
    for (int f = 0; f < 6; ++f) {
        for (int edge = 0; edge < 4; ++edge) {
            // Summed over three channels and 256 samples, so the limit of 6.0 allows a total of
            // 4608 for an edge. An edge shared by two faces is measured twice, once from each
            // side.
            double difference = 0;
            int neighbour = -1;
            for (int k = 0; k < samples; ++k) {
                // Edges 0 and 1 are s = 0 and s = 1 with t running; 2 and 3 are t = 0 and t = 1
                // with s running. The half step keeps samples off the corners, where three faces
                // meet and the neighbour would be ambiguous.
                const double along = (k + 0.5) / samples, across = edge % 2;
                const auto p = edge < 2 ? PointOn(kFrames[f], across, along)
                                        : PointOn(kFrames[f], along, across);
                for (int g = 0; g < 6; ++g) {
                    const FaceFrame& other = kFrames[g];
                    // Exact comparison works because the coordinate across the edge is -1 or 1
                    // without rounding. On BK's edge 1, x = -1 + 2 = 1, which is RT's plane.
                    if (g != f && p[other.normalAxis] == other.origin[other.normalAxis] &&
                        other.normalAxis != kFrames[f].normalAxis) {
                        neighbour = g;
                    }
                }
                ASSERT_GE(neighbour, 0);
                const TRgb a = PixelNear(faces[f], kFrames[f], p);
                const TRgb b = PixelNear(faces[neighbour], kFrames[neighbour], p);
                difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
            // Neighbouring pixels of one smooth picture, give or take the coding.
            EXPECT_LT(difference / (3 * samples), 6.0)
                << kCodes[f] << " edge " << edge << " against " << kCodes[neighbour];
        }
    }
}

namespace {

// What Draw must leave as it found it.
struct DrawState {
    GLboolean depthTest, texturing;
    std::array<GLfloat, 4> color;
    GLint activeUnit, boundOnUnit0, boundOnUnit1, matrixMode;
    std::array<GLdouble, 16> modelview;
    // Compares every field exactly, floating point ones too, so a matrix or colour that was
    // recomputed with a rounding error counts as changed.
    bool operator==(const DrawState&) const = default;
};

// A texture binding can be read only for the active unit, so the unit is noted first, both are
// visited, and the noted one is made active again. The texturing flag also belongs to a unit and
// is read before any switch. Needs a current context.
DrawState Capture() {
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
    DrawState s{};
    glGetBooleanv(GL_DEPTH_TEST, &s.depthTest);
    glGetBooleanv(GL_TEXTURE_2D, &s.texturing);
    glGetFloatv(GL_CURRENT_COLOR, s.color.data());
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetDoublev(GL_MODELVIEW_MATRIX, s.modelview.data());
    activeTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundOnUnit0);
    activeTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.boundOnUnit1);
    activeTexture(GLenum(s.activeUnit));
    return s;
}

// The caller owns the camera and must keep it while a raw pointer to it is in use.
std::unique_ptr<TCamera> PlacedCamera(const TVector3& eye, const TVector3& target) {
    auto camera = std::make_unique<TCamera>();
    camera->Valid = true;
    camera->AlignScene();
    camera->PositionCamera(eye, target, MakeVector(0, 1, 0));
    return camera;
}

void LoadSky(TSkyBox& sky) {
    sky.BaseName = "S";
    sky.Enabled = true;
    sky.LoadTextures();
}

}  // namespace

TEST_F(SkyBoxSelection, DrawLeavesTheStateAsItFoundIt) {
    folder.WriteSet(".bmp", false, 6, 10);
    folder.WriteSet(".bmp", true, 6, 20);  // the list then also binds a detail on unit 1
    TSkyBox sky;
    LoadSky(sky);
    ASSERT_TRUE(sky.DetailsLoaded);
    std::unique_ptr<TCamera> camera = PlacedCamera(MakeVector(3, 4, -50), MakeVector(0, 0, 0));
    // Draw takes the address of a camera pointer, so it needs a variable to point at; camera.get()
    // is a temporary.
    TCamera* field = camera.get();
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
    GLuint mine[2] = {};
    glGenTextures(2, mine);
    // The two rounds start from opposite settings, so a Draw that ended by setting fixed values
    // instead of restoring the old ones would fail in one of them.
    for (bool depthAndNoTexturing : {true, false}) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1, 2, 3);
        glRotated(30, 0, 1, 0);
        depthAndNoTexturing ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        depthAndNoTexturing ? glDisable(GL_TEXTURE_2D) : glEnable(GL_TEXTURE_2D);
        glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
        // Each unit gets a texture of its own, so a binding lost or swapped on either unit shows.
        // Unit 0 is left active.
        activeTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mine[1]);
        activeTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mine[0]);
        const DrawState before = Capture();
        sky.Draw(&field);
        EXPECT_TRUE(Capture() == before) << "depth test on, texturing off: " << depthAndNoTexturing;
    }
    glDeleteTextures(2, mine);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SkyBoxDraw, ShowsTheFaceAheadOfTheEyeOnlyWhenReadyAndEnabled) {
    ShownView view(64);
    ASSERT_TRUE(view.Ready());
    InTemporaryFolder folder;
    const std::uint8_t reds[6] = {40, 80, 120, 160, 200, 240};
    for (int i = 0; i < 6; ++i) {
        WriteFile(QDir::currentPath(), QString("S-%1.bmp").arg(kCodes[i]),
                  SolidImage(".bmp", 4, reds[i], 0, 0));
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1, 0.1, 1024);  // as the views have it
    glEnable(GL_DEPTH_TEST);
    // The camera's view must be applied before Draw, and both buffers cleared so that an earlier
    // call leaves neither colour nor depth. Blue as the result means that no face was drawn.
    const auto drawn = [&](TSkyBox& sky, TCamera* camera) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->ApplyView();
        sky.Draw(&camera);
        return view.Pixel(0.5, 0.5);
    };
    // Far from the centre of the scene the box still surrounds the eye.
    const struct {
        // The first look falls 30 over a distance of 60, about 27 degrees, less than the 45 at
        // which the floor begins, so it meets FR halfway between its middle and lower edge. The
        // look at UP has a small z because a direction parallel to the up vector would leave the
        // screen's right undefined.
        TVector3 eye, target;
        int face;
    } looks[] = {
        {{0, 30, -60}, {0, 0, 0}, 1},    // the start placement sees FR beneath the horizon
        {{300, 0, 0}, {300, 0, -1}, 0},  // BK
        {{0, 0, 600},
         {0, 0, 500},
         0},                          // BK, from outside the box if it were not centred on the eye
        {{50, 0, 0}, {60, 0, 0}, 5},  // RT
        {{0, 0, 0}, {0, 10, 0.01}, 3},  // UP
    };
    TSkyBox sky;
    LoadSky(sky);
    ASSERT_TRUE(sky.Ready);
    for (const auto& look : looks) {
        std::unique_ptr<TCamera> camera = PlacedCamera(look.eye, look.target);
        EXPECT_EQ(drawn(sky, camera.get()), (TRgb{reds[look.face], 0, 0})) << kCodes[look.face];
    }

    // Looks straight at FR, so a box drawn by mistake would give red 80 instead of the background.
    std::unique_ptr<TCamera> camera = PlacedCamera(MakeVector(0, 0, 0), MakeVector(0, 0, 1));
    sky.Enabled = false;
    EXPECT_EQ(drawn(sky, camera.get()), (TRgb{0, 0, 255})) << "disabled";
    // Enabled but not loaded, the opposite of the case before, so each of the two conditions is
    // tested alone.
    TSkyBox unloaded;
    unloaded.Enabled = true;
    EXPECT_EQ(drawn(unloaded, camera.get()), (TRgb{0, 0, 255})) << "never loaded";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The pictures are decoded once, with no context at all, and serve the textures of two views.
TEST(SkyBoxPictures, OneDecodeServesTwoContexts) {
    InTemporaryFolder folder;
    folder.WriteSet(".jpg", false, 6, 10);
    folder.WriteSet(".jpg", true, 6, 20);
    WriteFile(QDir::currentPath(), "S-UP.jpg", {0xFF, 0xD8, 0xFF});  // cut short
    const TSkyBoxPictures pictures(QString(), "S");
    // The cut UP file still counts towards a complete set, since the file is there; the damage
    // appears as a missing value in Face(3).
    ASSERT_TRUE(pictures.HasFaces());
    ASSERT_TRUE(pictures.HasDetails());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pictures.Face(i).has_value(), i != 3) << kCodes[i];
        EXPECT_TRUE(pictures.Detail(i).has_value()) << kCodes[i];
    }

    // Each round makes a context and a box of its own and destroys both, the box first, while the
    // decoded pictures live on outside the loop.
    for (int view = 0; view < 2; ++view) {
        TestGLContext gl;
        TSkyBox sky;
        sky.BaseName = "S";
        sky.LoadTextures(pictures);
        EXPECT_FALSE(sky.Ready) << view << ": a set with a damaged face is not drawn";
        EXPECT_EQ(sky.DamagedFaces, QStringList{"S-UP.jpg"});
        EXPECT_TRUE(sky.DetailsLoaded);
        for (int i = 0; i < 6; ++i) {
            // Safe to dereference for UP as well: a damaged face keeps its object and file name
            // and lacks only the texture.
            const TVindralBmp& face = *sky.Faces[i];
            EXPECT_TRUE(face.FileName.endsWith(QString("S-%1.jpg").arg(kCodes[i])));
            if (!pictures.Face(i)) {
                EXPECT_EQ(face.TextureName, 0u);
                continue;
            }
            const TDecodedImage& picture = *pictures.Face(i);
            ASSERT_TRUE(glIsTexture(face.TextureName)) << view << kCodes[i];
            face.Bind();
            // Reads the texture back from GL and compares it byte for byte with the decoded
            // picture, so the upload must keep size, channel order and row order. The buffer is
            // sized by the picture, at four bytes per pixel.
            std::vector<std::uint8_t> level(std::size_t(picture.PixelBytes()));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            EXPECT_TRUE(std::equal(level.begin(), level.end(), picture.Pixels.get()))
                << view << kCodes[i];
            EXPECT_TRUE(glIsTexture(sky.Details[i]->TextureName)) << view << kCodes[i];
        }
    }
}
