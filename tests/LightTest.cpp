/*
 * Fills a TMyLight through its setters, lets Apply send it to OpenGL, and reads the result back
 * with glGet queries, so both the stored properties and the transmitted state are checked. The
 * fixture supplies the context, a parent object and one light. Apply works on the context that is
 * current and on the modelview matrix of that moment, so the order of matrix calls, setters and
 * Apply matters in each test. Tests that just read properties back use no context.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QObject>

#include <array>
#include <vector>

#include "lighting/MyLight.h"
#include "tests/TestSupport.h"

namespace {

// The -1 fill marks elements the query leaves alone: GL_SPOT_CUTOFF writes one value,
// GL_SPOT_DIRECTION three. Place and direction come back in eye coordinates, already transformed
// by the matrix that was current when they were set.
std::array<GLfloat, 4> LightValue(GLenum light, GLenum name) {
    std::array<GLfloat, 4> value{-1, -1, -1, -1};
    glGetLightfv(light, name, value.data());
    return value;
}

GLint ShadeModel() {
    GLint model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &model);
    return model;
}

// Compares the first count elements, at most 4. A spot direction needs count 3, because its fourth
// element is still the -1 from LightValue. The tolerance absorbs rounding from the matrix product.
void ExpectValue(const std::array<GLfloat, 4>& expected, const std::array<GLfloat, 4>& actual,
                 int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-5) << what << " element " << i;
    }
}

// A light whose every value differs from OpenGL's initial state and from the others.
void GiveDistinctValues(TMyLight& light) {
    light.SetEnabled(true);
    // This number is the reason the tests below query GL_LIGHT3.
    light.SetWhich(3);
    light.SetPosition(true);
    light.SetDirection(true);
    light.SetSpotLight(true);
    light.SetCutoff(35);
    light.SetLightPlaceX(4);
    light.SetLightPlaceY(-5);
    light.SetLightPlaceZ(6);
    // W = 1 makes the light positional, so a translation in the modelview matrix moves its place.
    light.SetLightPlaceW(1);
    light.SetSpotDirectX(0);
    light.SetSpotDirectY(-1);
    light.SetSpotDirectZ(0);
    light.SetAmbientRed(0.1f);
    light.SetAmbientGreen(0.2f);
    light.SetAmbientBlue(0.3f);
    light.SetAmbientAlpha(0.4f);
    light.SetDiffuseRed(0.5f);
    light.SetDiffuseGreen(0.6f);
    light.SetDiffuseBlue(0.7f);
    light.SetDiffuseAlpha(0.8f);
    light.SetSpecularRed(0.9f);
    light.SetSpecularGreen(0.25f);
    light.SetSpecularBlue(0.5f);
    light.SetSpecularAlpha(0.75f);
    light.SetShade(shSmooth);
}

// The context is the first member, so it exists before the light is built and outlives it.
// TearDown also runs while the context is still there.
class LightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // OpenGL multiplies place and direction by the modelview matrix as they are set. With the
        // identity, what is read back equals what was stored.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // An error flag left pending by a call in the test body fails that test, even if its own
    // checks passed.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    TestGLContext context_;
    QObject owner_;
    TMyLight light_{&owner_};
};

}  // namespace

TEST(LightEnums, OneByteEach) {
    static_assert(sizeof(TShade) == 1 && sizeof(TFace) == 1);
    EXPECT_EQ(int(shFlat), 0);
    EXPECT_EQ(int(shSmooth), 1);
    EXPECT_EQ(int(faFront), 0);
    EXPECT_EQ(int(faBack), 1);
    EXPECT_EQ(int(faFrontAndBack), 2);
}

TEST(Light, NewLightIsAllZero) {
    // Declared before the light, so the light is destroyed first and has left its parent by the
    // time the parent deletes its children.
    QObject owner;
    const TMyLight light(&owner);
    EXPECT_EQ(light.parent(), &owner);
    EXPECT_EQ(light.Which(), 0);
    EXPECT_EQ(light.Cutoff(), 0.0);
    EXPECT_FALSE(light.Enabled());
    EXPECT_FALSE(light.Position());
    EXPECT_FALSE(light.Direction());
    EXPECT_FALSE(light.SpotLight());
    EXPECT_EQ(light.Shade(), shFlat);
    // The number in a failure message counts in this order, starting at 0: value 12 is
    // LightPlaceX, value 18 is SpotDirectZ.
    const std::vector<float> values = {
        light.AmbientRed(),  light.AmbientGreen(),  light.AmbientBlue(),  light.AmbientAlpha(),
        light.DiffuseRed(),  light.DiffuseGreen(),  light.DiffuseBlue(),  light.DiffuseAlpha(),
        light.SpecularRed(), light.SpecularGreen(), light.SpecularBlue(), light.SpecularAlpha(),
        light.LightPlaceX(), light.LightPlaceY(),   light.LightPlaceZ(),  light.LightPlaceW(),
        light.SpotDirectX(), light.SpotDirectY(),   light.SpotDirectZ()};
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], 0.0f) << "value " << i;
    }
}

TEST(Light, ColourPropertiesAddressTheirOwnComponent) {
    QObject owner;
    TMyLight light(&owner);
    GiveDistinctValues(light);
    // Exact comparison works because each literal carries the f suffix and is the same
    // single-precision number the setter received.
    const std::vector<std::pair<float, float>> readBack = {
        {light.AmbientRed(), 0.1f},   {light.AmbientGreen(), 0.2f},
        {light.AmbientBlue(), 0.3f},  {light.AmbientAlpha(), 0.4f},
        {light.DiffuseRed(), 0.5f},   {light.DiffuseGreen(), 0.6f},
        {light.DiffuseBlue(), 0.7f},  {light.DiffuseAlpha(), 0.8f},
        {light.SpecularRed(), 0.9f},  {light.SpecularGreen(), 0.25f},
        {light.SpecularBlue(), 0.5f}, {light.SpecularAlpha(), 0.75f},
        {light.LightPlaceX(), 4.0f},  {light.LightPlaceY(), -5.0f},
        {light.LightPlaceZ(), 6.0f},  {light.LightPlaceW(), 1.0f},
        {light.SpotDirectX(), 0.0f},  {light.SpotDirectY(), -1.0f},
        {light.SpotDirectZ(), 0.0f}};
    for (size_t i = 0; i < readBack.size(); ++i) {
        EXPECT_EQ(readBack[i].first, readBack[i].second) << "property " << i;
    }
}

TEST_F(LightTest, WhichSelectsTheLightThatApplyEnables) {
    struct Case {
        int written;
        int readBack;
    };
    // Numbers 0 to 7 are kept; a number from 8 up reads back as 0. Writing 9 gives Which() == 0,
    // and Apply then enables GL_LIGHT0. 255 is the largest number the one-byte parameter can
    // carry.
    const Case cases[] = {{0, 0}, {1, 1}, {5, 5}, {7, 7}, {8, 0}, {9, 0}, {128, 0}, {255, 0}};
    GiveDistinctValues(light_);
    for (const Case& c : cases) {
        // Starts each case with the eight lights off, so a light left on by the previous case
        // cannot pass for one that Apply enabled.
        for (GLenum n = 0; n < 8; ++n) {
            glDisable(GL_LIGHT0 + n);
        }
        light_.SetWhich(std::uint8_t(c.written));
        EXPECT_EQ(light_.Which(), c.readBack) << "written " << c.written;
        light_.Apply();
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(glIsEnabled(GL_LIGHT0 + n), n == c.readBack ? GL_TRUE : GL_FALSE)
                << "written " << c.written << ", light " << n;
        }
    }
}

TEST_F(LightTest, ApplyHandsEveryValueOver) {
    GiveDistinctValues(light_);
    light_.Apply();
    const GLenum l = GL_LIGHT3;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(l));
    ExpectValue({4, -5, 6, 1}, LightValue(l, GL_POSITION), 4, "position");
    ExpectValue({0, -1, 0, 0}, LightValue(l, GL_SPOT_DIRECTION), 3, "spot direction");
    EXPECT_FLOAT_EQ(LightValue(l, GL_SPOT_CUTOFF)[0], 35);
    ExpectValue({0.1f, 0.2f, 0.3f, 0.4f}, LightValue(l, GL_AMBIENT), 4, "ambient");
    ExpectValue({0.5f, 0.6f, 0.7f, 0.8f}, LightValue(l, GL_DIFFUSE), 4, "diffuse");
    ExpectValue({0.9f, 0.25f, 0.5f, 0.75f}, LightValue(l, GL_SPECULAR), 4, "specular");
    EXPECT_EQ(ShadeModel(), GL_SMOOTH);

    // Smooth is OpenGL's initial shade model, so the check above would pass even if nothing had
    // been sent. Flat shows that Apply passes the model on.
    light_.SetShade(shFlat);
    light_.Apply();
    EXPECT_EQ(ShadeModel(), GL_FLAT);
}

TEST_F(LightTest, SwitchedOffPartsSendFixedValues) {
    GiveDistinctValues(light_);
    // Puts the distinct values into OpenGL first. The zeros and the 180 read below must therefore
    // come from the second Apply and not from an earlier state.
    light_.Apply();
    light_.SetPosition(false);
    light_.SetDirection(false);
    light_.SetSpotLight(false);
    light_.Apply();
    const GLenum l = GL_LIGHT3;
    ExpectValue({0, 0, 0, 0}, LightValue(l, GL_POSITION), 4, "position");
    ExpectValue({0, 0, 0, 0}, LightValue(l, GL_SPOT_DIRECTION), 3, "spot direction");
    // 180 is OpenGL's special cut-off for a light that spreads in all directions, so the stored 35
    // no longer forms a cone.
    EXPECT_FLOAT_EQ(LightValue(l, GL_SPOT_CUTOFF)[0], 180);
    // The stored values stay for when the parts are switched on again.
    EXPECT_EQ(light_.Cutoff(), 35.0);
    EXPECT_EQ(light_.LightPlaceX(), 4.0f);
}

TEST_F(LightTest, DisabledLightOnlySwitchesOff) {
    GiveDistinctValues(light_);
    light_.Apply();
    // A second light with the same number 3. Its place, ambient red and shade model differ from
    // what OpenGL holds, so sending any of them would show: -40 instead of 4, 1 instead of 0.1,
    // flat instead of smooth.
    TMyLight changed(&owner_);
    GiveDistinctValues(changed);
    changed.SetEnabled(false);
    changed.SetLightPlaceX(-40);
    changed.SetAmbientRed(1);
    changed.SetShade(shFlat);
    changed.Apply();
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // What OpenGL held stays: nothing else was sent.
    ExpectValue({4, -5, 6, 1}, LightValue(GL_LIGHT3, GL_POSITION), 4, "position");
    ExpectValue({0.1f, 0.2f, 0.3f, 0.4f}, LightValue(GL_LIGHT3, GL_AMBIENT), 4, "ambient");
    EXPECT_EQ(ShadeModel(), GL_SMOOTH);
}

TEST_F(LightTest, PlaceAndDirectionAreNarrowedToSingles) {
    GiveDistinctValues(light_);
    light_.SetLightPlaceX(0.1f);
    light_.SetSpotDirectZ(0.1f);
    light_.SetCutoff(33.3);
    EXPECT_EQ(light_.LightPlaceX(), 0.1f);
    // 0.1f widened to double is about 0.1000000015, so the difference proves that the property
    // holds a single.
    EXPECT_NE(double(light_.LightPlaceX()), 0.1);
    EXPECT_EQ(light_.SpotDirectZ(), 0.1f);
    EXPECT_EQ(light_.Cutoff(), 33.3);  // the cut-off is stored as a double
    // The matrix is still the identity, which leaves the values unchanged and allows exact
    // comparison. The double cut-off 33.3 is narrowed to 33.3f on its way to OpenGL.
    light_.Apply();
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_POSITION)[0], 0.1f);
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_SPOT_DIRECTION)[2], 0.1f);
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_SPOT_CUTOFF)[0], 33.3f);
}

TEST_F(LightTest, PlacementTakesTheModelviewMatrixOfTheCall) {
    GiveDistinctValues(light_);
    light_.SetSpotDirectX(1);
    light_.SetSpotDirectY(0);
    light_.SetSpotDirectZ(0);
    // Turn 90 degrees about z (x goes to y, y to -x), then move by (10, 20, 30).
    glTranslatef(10, 20, 30);
    // Each matrix call multiplies on the right, so the rotation, written last, acts on the place
    // first and the translation second.
    glRotatef(90, 0, 0, 1);
    light_.Apply();
    // Place (4, -5, 6) turns to (5, 4, 6) and moves to (15, 24, 36).
    ExpectValue({15, 24, 36, 1}, LightValue(GL_LIGHT3, GL_POSITION), 4, "position");
    // A direction turns but does not move.
    ExpectValue({0, 1, 0, 0}, LightValue(GL_LIGHT3, GL_SPOT_DIRECTION), 3, "spot direction");

    // W = 0 makes a directional light: the place is a direction and ignores the move.
    light_.SetLightPlaceW(0);
    light_.Apply();
    ExpectValue({5, 4, 6, 0}, LightValue(GL_LIGHT3, GL_POSITION), 4, "directional");
}

// Only the chosen light may light the scene: the one applied before goes off, keeping its
// parameters, whether the light is on or off.
TEST_F(LightTest, ChangingWhichSwitchesTheFormerLightOff) {
    GiveDistinctValues(light_);
    light_.SetWhich(1);
    light_.Apply();
    light_.SetWhich(2);
    // Changed between the two Apply calls, so that the two lights can be told apart: light 1 must
    // keep 0.1 while light 2 receives 0.95.
    light_.SetAmbientRed(0.95f);
    light_.Apply();
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FLOAT_EQ(LightValue(GL_LIGHT1, GL_AMBIENT)[0], 0.1f);
    EXPECT_FLOAT_EQ(LightValue(GL_LIGHT2, GL_AMBIENT)[0], 0.95f);

    // Light 2 is still on here. The number then goes from 2 through 0 to 1, with the light
    // disabled in the middle step, and after both calls light 1 alone may be on. Light 2 must not
    // be forgotten because of the disabled step.
    light_.SetEnabled(false);
    light_.SetWhich(0);
    light_.Apply();
    light_.SetEnabled(true);
    light_.SetWhich(1);
    light_.Apply();
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + n), n == 1 ? GL_TRUE : GL_FALSE) << "light " << n;
    }

    // Another light's own number is not this light's to switch off.
    TMyLight other(&owner_);
    GiveDistinctValues(other);
    other.SetWhich(5);
    other.Apply();
    // Applied again with its number unchanged at 1: it keeps light 1 on and leaves light 5, which
    // the other object enabled, alone.
    light_.Apply();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT5));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
}
