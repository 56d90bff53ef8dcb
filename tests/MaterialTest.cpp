/*
 * Checks what TMyMaterial::Apply does to OpenGL's state by reading the material back from a test
 * context. The fixture switches a material on and fills it with known values; a test changes some
 * of them, calls Apply, and compares both faces with either the sent values or OpenGL's initial
 * ones. The material only stores values until Apply sends them to the current context, so a
 * context must be current at that moment. Colour tracking (GL_COLOR_MATERIAL) is pointed at the
 * emission in most tests, as it would otherwise replace the ambient and diffuse being checked.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QObject>

#include <array>
#include <vector>

#include "lighting/MyMaterial.h"
#include "tests/TestSupport.h"

namespace {

using TValue = std::array<GLfloat, 4>;

// The face must be GL_FRONT or GL_BACK: OpenGL lets both be set together but not queried together.
// The -1 start values are no valid result, so a query that failed and wrote nothing shows up in
// the comparison.
TValue MaterialValue(GLenum face, GLenum name) {
    TValue value{-1, -1, -1, -1};
    glGetMaterialfv(face, name, value.data());
    return value;
}

GLfloat Shininess(GLenum face) {
    // OpenGL writes a single number for GL_SHININESS, so elements 1 to 3 keep their -1.
    return MaterialValue(face, GL_SHININESS)[0];
}

void ExpectColor(const TValue& expected, const TValue& actual, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << what << " element " << i;
    }
}

// OpenGL's initial material, the same for both faces.
const TValue kInitialAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
// The initial shininess is 0, which is written out directly where it is needed.
const TValue kInitialDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
const TValue kInitialSpecular = {0.0f, 0.0f, 0.0f, 1.0f};

// Within each colour the four components differ, so a mixed-up order shows, and no colour as a
// whole equals its initial counterpart.
const TValue kAmbient = {0.1f, 0.2f, 0.3f, 0.4f};
const TValue kDiffuse = {0.5f, 0.6f, 0.7f, 0.8f};
const TValue kSpecular = {0.9f, 0.25f, 0.5f, 0.75f};

void GiveDistinctValues(TMyMaterial& material) {
    material.SetEnabled(true);
    material.SetAmbientRed(kAmbient[0]);
    material.SetAmbientGreen(kAmbient[1]);
    material.SetAmbientBlue(kAmbient[2]);
    material.SetAmbientAlpha(kAmbient[3]);
    material.SetDiffuseRed(kDiffuse[0]);
    material.SetDiffuseGreen(kDiffuse[1]);
    material.SetDiffuseBlue(kDiffuse[2]);
    material.SetDiffuseAlpha(kDiffuse[3]);
    material.SetSpecularRed(kSpecular[0]);
    material.SetSpecularGreen(kSpecular[1]);
    material.SetSpecularBlue(kSpecular[2]);
    material.SetSpecularAlpha(kSpecular[3]);
    // OpenGL accepts 0 to 128. The 20 differs from the initial 0, so a shininess that was not sent
    // is noticed.
    material.SetmShine(20);
    material.SetaFace(faFrontAndBack);
    material.SetdFace(faFrontAndBack);
    material.SetsFace(faFrontAndBack);
}

class MaterialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Colour tracking would overwrite ambient and diffuse at once; here it writes the
        // emission instead, so what Apply sent can be read back.
        glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
        // Runs after the members are constructed, so the context already exists for the call
        // above.
        GiveDistinctValues(material_);
    }
    // OpenGL keeps an error until it is read, so this catches one raised anywhere in the test. It
    // needs a current context, which a test that switches contexts must restore.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    TestGLContext context_;
    // Declared before material_ so that it is destroyed after it. The material then leaves its
    // parent in time; in the reverse order the QObject would try to delete a child that is a
    // member here, not a heap object.
    QObject owner_;
    TMyMaterial material_{&owner_};
};

}  // namespace

// Uses no fixture and no context: constructing a material and reading its values touches no OpenGL
// state.
TEST(Material, NewMaterialIsAllZero) {
    QObject owner;
    const TMyMaterial material(&owner);
    EXPECT_EQ(material.parent(), &owner);
    // Switched off from the start, so a material that was never configured sends nothing when
    // applied.
    EXPECT_FALSE(material.Enabled());
    EXPECT_EQ(material.aFace(), faFront);
    EXPECT_EQ(material.dFace(), faFront);
    EXPECT_EQ(material.sFace(), faFront);
    EXPECT_EQ(material.mShine(), 0.0f);
    const std::vector<float> colours = {
        material.AmbientRed(),    material.AmbientGreen(), material.AmbientBlue(),
        material.AmbientAlpha(),  material.DiffuseRed(),   material.DiffuseGreen(),
        material.DiffuseBlue(),   material.DiffuseAlpha(), material.SpecularRed(),
        material.SpecularGreen(), material.SpecularBlue(), material.SpecularAlpha()};
    for (size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(colours[i], 0.0f) << "colour " << i;
    }
}

TEST_F(MaterialTest, ApplySendsTheMaterialAndTracksColours) {
    material_.Apply();
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        ExpectColor(kAmbient, MaterialValue(face, GL_AMBIENT), "ambient");
        ExpectColor(kDiffuse, MaterialValue(face, GL_DIFFUSE), "diffuse");
        ExpectColor(kSpecular, MaterialValue(face, GL_SPECULAR), "specular");
        EXPECT_FLOAT_EQ(Shininess(face), 20);
    }
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(MaterialTest, ZeroOrNegativeShininessSendsNoSpecularColour) {
    for (float shine : {0.0f, -0.0f, -5.0f}) {
        // Every round first sends a positive shininess with the real specular colour. Otherwise
        // the second and third rounds would pass on the black left by the round before.
        material_.SetmShine(20);
        material_.Apply();
        material_.SetmShine(shine);
        material_.Apply();
        // OpenGL rejects a negative shininess with GL_INVALID_VALUE, so -5 must reach it as 0.
        // Reading the error here ties it to the value that caused it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "shininess " << shine;
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            ExpectColor({0, 0, 0, 1}, MaterialValue(face, GL_SPECULAR), "specular");
            EXPECT_EQ(Shininess(face), 0.0f) << "shininess " << shine;
        }
        // The stored value is kept as written.
        EXPECT_EQ(material_.mShine(), shine);
    }
}

TEST_F(MaterialTest, EachParameterGoesToTheFacesOfItsOwnProperty) {
    struct Case {
        TFace face;
        bool front;
        bool back;
    };
    // Any value beyond the three names addresses both faces.
    const Case cases[] = {{.face = faFront, .front = true, .back = false},
                          {.face = faBack, .front = false, .back = true},
                          {.face = faFrontAndBack, .front = true, .back = true},
                          {.face = TFace(7), .front = true, .back = true}};
    for (const Case& c : cases) {
        TestGLContext fresh;  // both faces start from OpenGL's initial material
        // The colour material mode belongs to a context, so the setting made in SetUp does not
        // hold in the fresh one.
        glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
        material_.SetaFace(c.face);
        material_.SetdFace(c.face);
        material_.SetsFace(c.face);
        material_.Apply();
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            const bool sent = face == GL_FRONT ? c.front : c.back;
            SCOPED_TRACE(testing::Message() << "face value " << int(c.face) << ", "
                                            << (face == GL_FRONT ? "front" : "back"));
            // A face that was not addressed must still hold OpenGL's initial value. With faBack,
            // for example, the front ambient stays 0.2, 0.2, 0.2, 1.
            ExpectColor(sent ? kAmbient : kInitialAmbient, MaterialValue(face, GL_AMBIENT),
                        "ambient");
            ExpectColor(sent ? kDiffuse : kInitialDiffuse, MaterialValue(face, GL_DIFFUSE),
                        "diffuse");
            ExpectColor(sent ? kSpecular : kInitialSpecular, MaterialValue(face, GL_SPECULAR),
                        "specular");
            EXPECT_FLOAT_EQ(Shininess(face), sent ? 20 : 0);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The last fresh context is gone after the loop, and TearDown still calls glGetError.
    context_.MakeCurrent();
}

TEST_F(MaterialTest, FacesAreChosenIndependently) {
    // Three different choices at once, so using one property's face for another parameter would
    // fail: ambient may change at the back only, diffuse at the front only, specular on both.
    material_.SetaFace(faBack);
    material_.SetdFace(faFront);
    material_.SetsFace(faFrontAndBack);
    material_.Apply();
    ExpectColor(kInitialAmbient, MaterialValue(GL_FRONT, GL_AMBIENT), "front ambient");
    ExpectColor(kAmbient, MaterialValue(GL_BACK, GL_AMBIENT), "back ambient");
    ExpectColor(kDiffuse, MaterialValue(GL_FRONT, GL_DIFFUSE), "front diffuse");
    ExpectColor(kInitialDiffuse, MaterialValue(GL_BACK, GL_DIFFUSE), "back diffuse");
    ExpectColor(kSpecular, MaterialValue(GL_FRONT, GL_SPECULAR), "front specular");
    ExpectColor(kSpecular, MaterialValue(GL_BACK, GL_SPECULAR), "back specular");
}

TEST_F(MaterialTest, DisabledMaterialOnlyStopsColourTracking) {
    material_.Apply();
    TMyMaterial changed(&owner_);  // never given values: switched off
    changed.Apply();
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GiveDistinctValues(changed);
    changed.SetEnabled(false);
    // The helper gave this material the same values as the one already sent, so these two have to
    // differ: ambient red 1 against 0.1, and shininess 100 against 20. If Apply sent them, the
    // checks below would see it.
    changed.SetAmbientRed(1);
    changed.SetmShine(100);
    // The first Apply already switched tracking off. Switching it on again is what makes the
    // effect of the second one visible.
    glEnable(GL_COLOR_MATERIAL);
    changed.Apply();
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    // The material sent before stays in force.
    ExpectColor(kAmbient, MaterialValue(GL_FRONT, GL_AMBIENT), "ambient");
    EXPECT_FLOAT_EQ(Shininess(GL_FRONT), 20);
}

TEST_F(MaterialTest, TrackingMakesTheDrawingColourTheReflectance) {
    // OpenGL's own tracking mode: ambient and diffuse of both faces follow the colour.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    material_.Apply();
    // With tracking on, a new drawing colour is copied into the tracked parameters at once,
    // replacing the ambient and diffuse that Apply sent. Specular is not tracked and stays.
    glColor4f(0.3f, 0.6f, 0.9f, 1.0f);
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        ExpectColor({0.3f, 0.6f, 0.9f, 1.0f}, MaterialValue(face, GL_AMBIENT), "ambient");
        ExpectColor({0.3f, 0.6f, 0.9f, 1.0f}, MaterialValue(face, GL_DIFFUSE), "diffuse");
        ExpectColor(kSpecular, MaterialValue(face, GL_SPECULAR), "specular");
    }
}
