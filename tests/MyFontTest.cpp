/*
 * Tests a font that turns glyph outlines into 256 consecutive OpenGL display lists, one per byte
 * code, with a solid body and dimensions in ems. Most tests build a font with BuiltFont, then call
 * its lists and look at two results: the captured polygons, and how far the modelview matrix has
 * moved, which is the advance. Qt's own measurement and painting of the same installed face serve
 * as the reference. Other tests cover the life of the lists, the style values, the lighting
 * normals, and the mapping from codes to characters and from face names to installed families.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "scene/MyFont.h"
#include "tests/FontTestSupport.h"
#include "tests/TestSupport.h"

namespace {

// These are the names the program asks for; kFaces pairs them with the installed families expected
// behind them.
const QString kLeftFace = "Times New Roman";
const QString kRightFace = "Lucida Handwriting Kursiv";

using TTweak = std::function<void(TMyFont&)>;

// The order matters: SetDefaults would overwrite an earlier tweak, and BuildFont needs the font
// enabled and its style already set. The QObject parent must outlive the returned pointer, or the
// font would be deleted twice.
std::unique_ptr<TMyFont> BuiltFont(QObject* owner, const QString& face, const TTweak& tweak = {}) {
    auto font = std::make_unique<TMyFont>(owner);
    font->SetDefaults();
    font->SetEnabled(true);
    if (tweak) {
        tweak(*font);
    }
    font->BuildFont(face, nullptr);
    return font;
}

// The polygons of one code's list, drawn at the origin.
std::vector<TCapturedPolygon> GlyphPolygons(const TMyFont& font, unsigned char code) {
    return CapturePolygons([&] {
        glLoadIdentity();
        glCallList(font.ListBase() + code);
    });
}

// Calls the lists of a byte string and returns how far the current position moved along x.
double Advance(const TMyFont& font, const char* text) {
    // Each glyph list ends by translating the modelview matrix by its advance. Starting from the
    // identity, the x translation afterwards, element 12 of the column-major matrix, is the sum of
    // the advances; element 13 is y and must stay 0. The push and pop keep the caller's matrix.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glListBase(font.ListBase());
    // Read as unsigned bytes, so a char of 0x80 or more selects list 128 and up even where char is
    // signed. strlen ends at the first zero byte, so code 0 cannot be measured this way.
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    EXPECT_EQ(m[13], 0.0);
    return m[12];
}

std::vector<TCapturedPolygon> TextPolygons(const TMyFont& font, const char* text) {
    return CapturePolygons([&] {
        glLoadIdentity();
        glListBase(font.ListBase());
        glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    });
}

// Both ends are included. glIsList is also true for a list that was reserved but left empty, so
// this counts reserved lists, not drawn glyphs. Callers start at 1 because 0 is not a list name.
int CountLists(GLuint first, GLuint last) {
    int count = 0;
    for (GLuint list = first; list <= last; ++list) {
        count += glIsList(list) ? 1 : 0;
    }
    return count;
}

// The installed face behind each of the program's face names, as Qt itself measures it.
QFont ReferenceFont(const QString& family, bool italic, int pixels) {
    QFont font(family);
    font.setItalic(italic);
    // Hinting would bend the outline to the pixel grid; without it, dividing by the pixel size
    // gives true ems.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(pixels);
    return font;
}

struct TFaceCase {
    QString face;
    QString family;
    bool italic;
};
const TFaceCase kFaces[] = {{.face = kLeftFace, .family = "Liberation Serif", .italic = false},
                            {.face = kRightFace, .family = "Z003", .italic = true}};

class MyFontTest : public ::testing::Test {
  protected:
    // Declared first and so destroyed last: fonts local to a test still have a context when they
    // free their lists.
    TestGLContext context;
    QObject owner;
};

}  // namespace

TEST_F(MyFontTest, ConstructionLeavesEverythingEmptyAndSetDefaultsFillsTheTable) {
    TMyFont font(&owner);
    EXPECT_EQ(font.parent(), &owner);
    EXPECT_FALSE(font.Enabled());
    EXPECT_EQ(font.FontSize(), 0);
    EXPECT_EQ(font.FontWeight(), 0);
    EXPECT_EQ(font.ListBase(), 0u);
    EXPECT_EQ(font.Font(), nullptr);
    EXPECT_EQ(font.Color(), (TColor4{0, 0, 0, 0}));

    font.SetColor({1, 0, 0, 1});
    font.SetDefaults();
    EXPECT_FALSE(font.Enabled());
    EXPECT_EQ(font.FontSize(), 36);
    EXPECT_EQ(font.FontThickness(), 1);
    EXPECT_EQ(font.FontWidth(), 10);
    EXPECT_EQ(font.FontItalic(), 0);
    EXPECT_EQ(font.FontUnderline(), 0);
    EXPECT_EQ(font.FontStrikeout(), 0);
    EXPECT_EQ(font.FontWeight(), 400);
    EXPECT_EQ(font.Color(), (TColor4{0, 0, 0, 1}));

    // SetDefaults leaves the enabled flag alone: false stayed false above, true stays true here.
    font.SetEnabled(true);
    font.SetDefaults();
    EXPECT_TRUE(font.Enabled());
}

TEST_F(MyFontTest, BuildFillsTheListsOfCodes0To254AndLeaves255Empty) {
    auto font = BuiltFont(&owner, kLeftFace);
    ASSERT_NE(font->ListBase(), 0u);
    ASSERT_NE(font->Font(), nullptr);
    EXPECT_EQ(CountLists(font->ListBase(), font->ListBase() + 255), 256);
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));

    for (int code : {int('A'), int('0'), int('z'), int('&'), 0xE4, 0x80, 0xFE}) {
        EXPECT_FALSE(GlyphPolygons(*font, code).empty()) << "code " << int(code);
    }
    // Blanks only move on; controls and 255 neither draw nor move.
    for (int code : {0x20, 0xA0}) {
        EXPECT_TRUE(GlyphPolygons(*font, code).empty()) << "code " << int(code);
        const char text[2] = {char(code), 0};
        EXPECT_GT(Advance(*font, text), 0.1) << "code " << int(code);
    }
    // 0x81 is unassigned in Windows-1252 and behaves like a control character; 0xFF is the list
    // left empty.
    for (int code : {0x01, 0x0A, 0x7F, 0x81, 0xFF}) {
        EXPECT_TRUE(GlyphPolygons(*font, code).empty()) << "code " << int(code);
        const char text[2] = {char(code), 0};
        EXPECT_EQ(Advance(*font, text), 0.0) << "code " << int(code);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MyFontTest, SecondBuildLeavesExactlyOneSetOfLists) {
    auto font = BuiltFont(&owner, kLeftFace);
    font->BuildFont(kRightFace, nullptr);
    // The scan goes well beyond one set, so a first set that was not freed would show as 512.
    EXPECT_EQ(CountLists(1, 4096), 256);
    ASSERT_NE(font->Font(), nullptr);
    EXPECT_FALSE(GlyphPolygons(*font, 'A').empty());
}

TEST_F(MyFontTest, FreeListsAndDestructionReleaseTheLists) {
    auto font = BuiltFont(&owner, kLeftFace);
    font->FreeLists();
    EXPECT_EQ(font->ListBase(), 0u);
    EXPECT_EQ(font->Font(), nullptr);
    EXPECT_EQ(CountLists(1, 4096), 0);

    // While disabled the font is inert, but its destruction still frees the lists.
    font->BuildFont(kLeftFace, nullptr);
    font->SetEnabled(false);
    font->FreeLists();
    // The disabled font ignores FreeLists here and BuildFont below: freeing would give 0, a second
    // set 512.
    EXPECT_EQ(CountLists(1, 4096), 256);
    font->BuildFont(kRightFace, nullptr);
    EXPECT_EQ(CountLists(1, 4096), 256);
    font.reset();
    EXPECT_EQ(CountLists(1, 4096), 0);
}

TEST_F(MyFontTest, DisabledFontBuildsNothing) {
    TMyFont font(&owner);
    font.SetDefaults();
    font.BuildFont(kLeftFace, nullptr);
    EXPECT_EQ(font.ListBase(), 0u);
    EXPECT_EQ(font.Font(), nullptr);
    EXPECT_EQ(CountLists(1, 4096), 0);
}

// Advances and black boxes agree with Qt's own measure of the installed face, in ems with y up.
TEST_F(MyFontTest, GlyphsHaveTheFacesMetricsAtOneEm) {
    // Measured at 2000 pixels per em, so rounding to whole pixels stays small: 1e-3 em is two
    // pixels.
    const int pixels = 2000;
    for (const TFaceCase& face : kFaces) {
        SCOPED_TRACE(face.face.toStdString());
        auto font = BuiltFont(&owner, face.face);
        const QFontMetricsF metrics(ReferenceFont(face.family, face.italic, pixels));
        for (int code : {int('X'), int('H'), int('g'), int('o'), 0x80}) {
            SCOPED_TRACE(int(code));
            // Qt needs the Unicode character, the list needs the byte: 0x80 is the euro sign,
            // U+20AC.
            const QChar character = CharacterOfCode(code);
            const char text[2] = {char(code), 0};
            EXPECT_NEAR(Advance(*font, text), metrics.horizontalAdvance(character) / pixels, 1e-3);
            const QRectF expected = metrics.boundingRect(character);
            const TBox box = BoundingBox(GlyphPolygons(*font, code));
            EXPECT_NEAR(box.min[0], expected.left() / pixels, 3e-3);
            EXPECT_NEAR(box.max[0], expected.right() / pixels, 3e-3);
            // Qt's y axis points down, so the signs turn: a top of -1400 pixels becomes a height
            // of 0.7 em.
            EXPECT_NEAR(box.max[1], -expected.top() / pixels, 3e-3);
            EXPECT_NEAR(box.min[1], -expected.bottom() / pixels, 3e-3);
            // The kept metrics describe the same box and advance.
            const TGlyphMetricsFloat& kept = font->GlyphMetrics(code);
            EXPECT_NEAR(kept.GlyphOriginX, box.min[0], 1e-5);
            // The glyph origin is the upper left corner of the black box, hence the box's largest
            // y, and BlackBoxY is a positive height.
            EXPECT_NEAR(kept.GlyphOriginY, box.max[1], 1e-5);
            EXPECT_NEAR(kept.BlackBoxX, box.max[0] - box.min[0], 1e-5);
            EXPECT_NEAR(kept.BlackBoxY, box.max[1] - box.min[1], 1e-5);
            EXPECT_NEAR(kept.CellIncX, Advance(*font, text), 1e-6);
            EXPECT_EQ(kept.CellIncY, 0.0f);
        }
    }
}

// The face covers exactly what Qt paints for the glyph: holes stay open, nothing overlaps.
TEST_F(MyFontTest, FaceAndBackCoverTheGlyphsArea) {
    const int pixels = 1000;
    for (const TFaceCase& face : kFaces) {
        SCOPED_TRACE(face.face.toStdString());
        auto font = BuiltFont(&owner, face.face);
        const QRawFont raw = QRawFont::fromFont(ReferenceFont(face.family, face.italic, pixels));
        for (char code : {'B', '&', 'g', '@', 'O'}) {
            SCOPED_TRACE(code);
            QImage image(2 * pixels, 2 * pixels, QImage::Format_Grayscale8);
            image.fill(0);
            QPainter painter(&image);
            // The image is two ems square. With the origin here there is room for half an em to
            // the left and below the baseline, and for one and a half ems to the right and above.
            painter.translate(pixels / 2.0, 1.5 * pixels);
            painter.fillPath(raw.pathForGlyph(raw.glyphIndexesForString(QString(code)).first()),
                             Qt::white);
            painter.end();
            double painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                // Read row by row, because rows of a QImage may be padded to a multiple of four
                // bytes.
                const uchar* row = image.constScanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    painted += row[x] / 255.0;
                }
            }
            // A million pixels make one square em, so 300000 white pixels would be an area of 0.3.
            const double expected = painted / (double(pixels) * pixels);
            const auto polygons = GlyphPolygons(*font, code);
            // A filled hole or a doubly covered spot would raise the sum. The back lies at -0.1
            // because the default thickness is 1.
            EXPECT_NEAR(AreaInPlane(polygons, 0), expected, 0.01 * expected);
            EXPECT_NEAR(AreaInPlane(polygons, -0.1), expected, 0.01 * expected);
        }
    }
}

TEST_F(MyFontTest, BodyDepthIsATenthOfAnEmPerThicknessStep) {
    double faceArea = 0;
    // Thickness 1 has to come first: it supplies the face area that the other two are compared
    // with.
    for (int thickness : {1, 3, 0}) {
        SCOPED_TRACE(thickness);
        auto font = BuiltFont(&owner, kLeftFace,
                              [thickness](TMyFont& f) { f.SetFontThickness(thickness); });
        const auto polygons = GlyphPolygons(*font, 'W');
        const TBox box = BoundingBox(polygons);
        EXPECT_NEAR(box.max[2], 0.0, 1e-5);
        // Thickness 3 gives a back at -0.3, thickness 0 leaves the glyph flat.
        EXPECT_NEAR(box.min[2], -thickness / 10.0, 1e-5);
        if (thickness == 1) {
            faceArea = AreaInPlane(polygons, 0);
        } else {
            // Without depth the back would lie on the face: the face is drawn once only.
            EXPECT_NEAR(AreaInPlane(polygons, 0), faceArea, 1e-6);
        }
    }
}

// The shape of 'I' and 'x', enough to tell every style from the plain one.
struct TShape {
    double areaI;
    double areaX;
    TBox boxI;
    TBox boxX;
    double advanceX;
};

TShape ShapeOf(const TMyFont& font) {
    const auto i = GlyphPolygons(font, 'I');
    const auto x = GlyphPolygons(font, 'x');
    // The areas count the front plane alone, so sides and back do not blur the comparison of
    // styles.
    return {AreaInPlane(i, 0), AreaInPlane(x, 0), BoundingBox(i), BoundingBox(x),
            Advance(font, "x")};
}

// Only the exact values of the table change the style; FontWidth changes nothing at all.
TEST_F(MyFontTest, StyleFollowsOnlyTheExactValues) {
    using TCheck = std::function<bool(const TShape& plain, const TShape& styled)>;
    // Exact equality is meant: the same outline built by the same steps gives the same numbers.
    const TCheck same = [](const TShape& plain, const TShape& styled) {
        return plain.areaI == styled.areaI && plain.areaX == styled.areaX &&
               plain.boxI.min == styled.boxI.min && plain.boxI.max == styled.boxI.max &&
               plain.boxX.min == styled.boxX.min && plain.boxX.max == styled.boxX.max &&
               plain.advanceX == styled.advanceX;
    };
    const TCheck bolder = [](const TShape& plain, const TShape& styled) {
        return styled.areaI > 1.25 * plain.areaI;
    };
    const TCheck leaning = [](const TShape& plain, const TShape& styled) {
        // The italic capital's top serif reaches right beyond the upright one's.
        return styled.boxI.max[0] > plain.boxI.max[0] + 0.05;
    };
    // The bar lies below the baseline, which 'x' itself hardly crosses, and runs on to the
    // advance, so the box's right edge lands there.
    const TCheck underlined = [](const TShape& plain, const TShape& styled) {
        return styled.boxX.min[1] < plain.boxX.min[1] - 0.05 &&
               std::abs(styled.boxX.max[0] - plain.advanceX) < 1e-4;
    };
    const TCheck struckOut = [](const TShape& plain, const TShape& styled) {
        // A bar across the advance, inside the x-height.
        return styled.areaX > 1.05 * plain.areaX && styled.boxX.min[1] == plain.boxX.min[1] &&
               styled.boxX.max[1] == plain.boxX.max[1] &&
               std::abs(styled.boxX.max[0] - plain.advanceX) < 1e-4;
    };
    struct TStyleCase {
        const char* name;
        TTweak tweak;
        TCheck check;
    };
    // The neighbours show that there is no threshold: 700 is bold while 600 and 800 stay plain,
    // and for the flags 1 counts while 2 or -1 does not.
    const TStyleCase cases[] = {
        {"weight 600", [](TMyFont& f) { f.SetFontWeight(600); }, same},
        {"weight 700", [](TMyFont& f) { f.SetFontWeight(700); }, bolder},
        {"weight 800", [](TMyFont& f) { f.SetFontWeight(800); }, same},
        {"italic 1", [](TMyFont& f) { f.SetFontItalic(1); }, leaning},
        {"italic 2", [](TMyFont& f) { f.SetFontItalic(2); }, same},
        {"underline 1", [](TMyFont& f) { f.SetFontUnderline(1); }, underlined},
        {"underline 2", [](TMyFont& f) { f.SetFontUnderline(2); }, same},
        {"strikeout 1", [](TMyFont& f) { f.SetFontStrikeout(1); }, struckOut},
        {"strikeout -1", [](TMyFont& f) { f.SetFontStrikeout(-1); }, same},
        {"width 1", [](TMyFont& f) { f.SetFontWidth(1); }, same},
        {"width 40", [](TMyFont& f) { f.SetFontWidth(40); }, same},
    };
    const TShape plain = ShapeOf(*BuiltFont(&owner, kLeftFace));
    for (const TStyleCase& c : cases) {
        // The styled font is a temporary that frees its lists at the end of the statement; ShapeOf
        // has copied out the numbers by then.
        EXPECT_TRUE(c.check(plain, ShapeOf(*BuiltFont(&owner, kLeftFace, c.tweak)))) << c.name;
    }
}

TEST_F(MyFontTest, TextRunsAlongXByEachGlyphsAdvance) {
    auto font = BuiltFont(&owner, kLeftFace);
    const double x = Advance(*font, "X");
    EXPECT_GT(x, 0.5);
    EXPECT_DOUBLE_EQ(Advance(*font, "XX"), 2 * x);
    const TBox one = BoundingBox(TextPolygons(*font, "X"));
    const TBox two = BoundingBox(TextPolygons(*font, "XX"));
    EXPECT_NEAR(two.max[0], one.max[0] + x, 1e-5);
    EXPECT_NEAR(two.min[0], one.min[0], 1e-5);

    // Byte 255 draws nothing and leaves the next character where it would have been.
    EXPECT_DOUBLE_EQ(Advance(*font, "X\xFFX"), 2 * x);
    // The escape ends after FF because X is not a hexadecimal digit, so the string has three
    // bytes.
    const auto with255 = TextPolygons(*font, "X\xFFX");
    const TBox box = BoundingBox(with255);
    EXPECT_EQ(box.min, two.min);
    EXPECT_EQ(box.max, two.max);
    EXPECT_EQ(with255.size(), TextPolygons(*font, "XX").size());
}

TEST(MyFontCodes, BytesStandForWindows1252Characters) {
    // Windows-1252 departs from Latin-1 between 0x80 and 0x9F. Outside that range the code is the
    // Unicode value, and the unassigned 0x81 and 0x8D also keep theirs.
    const struct {
        unsigned char code;
        char16_t character;
    } cases[] = {{0x41, u'A'},   {0x20, u' '},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
                 {0x8D, 0x008D}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0},
                 {0xC4, u'Ä'},   {0xDF, u'ß'},   {0xFC, u'ü'},   {0xFF, u'ÿ'}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterOfCode(c.code), QChar(c.character)) << "code " << int(c.code);
    }
}

TEST(MyFontFaces, FaceTableOrderAndFallbacks) {
    const auto installedOf = [](const QStringList& families) {
        // The list is captured by value, so the returned predicate does not depend on the
        // argument's lifetime.
        return [families](const QString& family) {
            return families.contains(family, Qt::CaseInsensitive);
        };
    };
    // The table's order decides, not the order of installation: Liberation Serif wins even where
    // Times New Roman itself is installed, and Z003 comes before TeX Gyre Chorus. With neither of
    // those two the italic fallback is taken. A name outside the table stands for itself if
    // installed, otherwise the family is empty.
    const struct {
        const char* face;
        QStringList installed;
        const char* family;
        bool italic;
    } cases[] = {
        {"Times New Roman", {"Liberation Serif", "Times New Roman"}, "Liberation Serif", false},
        {"times new roman", {"Liberation Serif"}, "Liberation Serif", false},
        {"Times New Roman", {"DejaVu Serif"}, "", false},
        {"Lucida Handwriting Kursiv", {"TeX Gyre Chorus", "Z003"}, "Z003", true},
        {"Lucida Handwriting Kursiv", {"TeX Gyre Chorus"}, "TeX Gyre Chorus", true},
        {"Lucida Handwriting Kursiv", {}, "Serif Italic Fallback", true},
        {"DejaVu Sans", {"DejaVu Sans"}, "DejaVu Sans", false},
        {"Keine Schrift", {"DejaVu Sans"}, "", false},
    };
    for (const auto& c : cases) {
        const TFaceChoice choice =
            ChooseFace(c.face, installedOf(c.installed), "Serif Italic Fallback");
        EXPECT_EQ(choice.family, QString(c.family)) << c.face;
        EXPECT_EQ(choice.italic, c.italic) << c.face;
    }

    // No list of families is passed here, so these lines need both families on the machine that
    // runs the tests.
    EXPECT_EQ(ResolveFace("Times New Roman").family, "Liberation Serif");
    EXPECT_EQ(ResolveFace("Lucida Handwriting Kursiv").family, "Z003");
}

TEST_F(MyFontTest, FaceWithoutOutlinesShowsTheMessageAndDrawsNothing) {
    // In place before the build, so that the message is recorded.
    MessageBoxRecorder boxes;
    auto font = BuiltFont(&owner, "Keine Schrift");
    // An assertion, as first() below must not be called on an empty list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.captions.first(), "Fehler");
    EXPECT_EQ(boxes.texts.first(), "Konnte Font Keine Schrift nicht installieren!");
    // The lists stay reserved and the font object stays; the lists draw nothing.
    EXPECT_NE(font->ListBase(), 0u);
    EXPECT_NE(font->Font(), nullptr);
    EXPECT_EQ(CountLists(1, 4096), 256);
    EXPECT_TRUE(TextPolygons(*font, "Keine").empty());
    EXPECT_EQ(Advance(*font, "Keine"), 0.0);

    // The failed build does not spoil the object: a usable face fills the lists, and no second
    // message appears.
    font->BuildFont(kLeftFace, nullptr);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_FALSE(TextPolygons(*font, "Keine").empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Lit from the front the face is bright and the back dark; lit from behind the other way round.
TEST_F(MyFontTest, FaceAndBackCarryTheirNormals) {
    auto font = BuiltFont(&owner, kLeftFace);
    const GLfloat white[] = {1, 1, 1, 1};
    const GLfloat black[] = {0, 0, 0, 1};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // OpenGL's default ambient light is not zero; with black, a face turned away from the light is
    // exactly 0.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    for (const float towardZ : {1.0f, -1.0f}) {
        SCOPED_TRACE(towardZ);
        // A light's position is transformed by the modelview matrix current at the call, so the
        // identity must be loaded first. The last component 0 makes it a direction.
        glLoadIdentity();
        const GLfloat direction[] = {0, 0, towardZ, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        int faces = 0;
        for (const auto& polygon : GlyphPolygons(*font, 'O')) {
            // A polygon that lies in neither plane belongs to the sides; their normals vary, so it
            // is skipped.
            const bool front = AreaInPlane({polygon}, 0) > 0;
            const bool back = AreaInPlane({polygon}, -0.1) > 0;
            if (front || back) {
                // With the light at +z, a front polygon gives true == true and expects 1, a back
                // polygon false == true and expects 0. With the light at -z the two swap.
                const float expected = (front == (towardZ > 0)) ? 1.0f : 0.0f;
                for (const auto& color : polygon.colors) {
                    ASSERT_NEAR(color[0], expected, 1e-3);
                }
                ++faces;
            }
        }
        // Without this count a glyph with no faces at all would pass the loop unchecked.
        EXPECT_GT(faces, 10);
    }
    glPopAttrib();
}
