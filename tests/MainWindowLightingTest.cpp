/*
 * Checks how the main window sets up its two lights and two materials, resets and frees them, and
 * places the lights while painting. Properties are flattened into number lists and compared with
 * default tables, so list and table must keep the same order. The painting tests first wait until
 * both views are exposed, then call FormPaint and query each view's own context after making it
 * current.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include <array>
#include <vector>

#include "app/Unit1.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "platform/RadioGroup.h"
#include "tests/TestSupport.h"

namespace {

// Every property of a light in published order, flags and enumerations as numbers.
std::vector<double> PropertiesOf(const TMyLight& l) {
    // The double() casts are required: braces reject the narrowing of an integer, flag or
    // enumeration to double, while float widens freely. Inserting a property shifts the positions
    // that kDefaultLight and WithSpot rely on.
    return {double(l.Which()),     l.Cutoff(),          l.AmbientRed(),        l.AmbientGreen(),
            l.AmbientBlue(),       l.AmbientAlpha(),    l.DiffuseRed(),        l.DiffuseGreen(),
            l.DiffuseBlue(),       l.DiffuseAlpha(),    l.SpecularRed(),       l.SpecularGreen(),
            l.SpecularBlue(),      l.SpecularAlpha(),   double(l.Direction()), double(l.Position()),
            double(l.SpotLight()), double(l.Enabled()), l.LightPlaceX(),       l.LightPlaceY(),
            l.LightPlaceZ(),       l.LightPlaceW(),     l.SpotDirectX(),       l.SpotDirectY(),
            l.SpotDirectZ(),       double(l.Shade())};
}

// Specular comes first here, unlike in the list for a light. The faces stand at positions 12 to
// 14, the shine at 15 and Enabled at 16.
std::vector<double> PropertiesOf(const TMyMaterial& m) {
    return {m.SpecularRed(),    m.SpecularGreen(), m.SpecularBlue(),  m.SpecularAlpha(),
            m.AmbientRed(),     m.AmbientGreen(),  m.AmbientBlue(),   m.AmbientAlpha(),
            m.DiffuseRed(),     m.DiffuseGreen(),  m.DiffuseBlue(),   m.DiffuseAlpha(),
            double(m.aFace()),  double(m.dFace()), double(m.sFace()), m.mShine(),
            double(m.Enabled())};
}

// The default tables, in the order of PropertiesOf.
// clang-format off
const std::vector<double> kDefaultLight = {
    1, 180,             // Which, Cutoff
    1, 1, 1, 1,         // ambient
    1, 1, 1, 1,         // diffuse
    1, 1, 1, 1,         // specular
    1, 1, 0, 1,         // Direction, Position, SpotLight, Enabled
    70, 100, -50, 1,    // place
    -100, 0, 0,         // spot direction
    double(shSmooth)};
const std::vector<double> kDefaultMaterial = {
    1, 1, 1, 1,         // specular
    1, 1, 1, 1,         // ambient
    1, 1, 1, 1,         // diffuse
    double(faFrontAndBack), double(faFrontAndBack), double(faFrontAndBack),
    1, 1};              // mShine, Enabled
// clang-format on

std::vector<double> WithSpot(std::vector<double> light, double cutoff) {
    // Position 1 is Cutoff and position 16 is SpotLight in the order of PropertiesOf. The table is
    // taken by value, so kDefaultLight itself stays unchanged.
    light[1] = cutoff;
    light[16] = 1;
    return light;
}

void ExpectProperties(const std::vector<double>& expected, const std::vector<double>& actual,
                      const char* what) {
    // Stops before the loop could index past the shorter list. A failed ASSERT leaves this helper,
    // not the test that called it. The defaults are whole numbers that a float holds exactly, so
    // no tolerance is needed.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], actual[i]) << what << ", property " << i;
    }
}

bool WaitForViews(const TForm1& form) {
    // Keeps processing events while it waits and returns false on a timeout, so callers have to
    // check the result before they paint.
    return QTest::qWaitFor([&form] { return IsExposed(form.DCLeft) && IsExposed(form.DCRight); });
}

std::array<GLfloat, 4> LightValue(GLenum light, GLenum name) {
    std::array<GLfloat, 4> value{-1, -1, -1, -1};
    glGetLightfv(light, name, value.data());
    return value;
}

// OpenGL stores matrices column by column, so row and column k meet at m[k * 4 + row]. With a pure
// translation by (5, -7, 11), held in m[12] to m[14], the place (70, 100, -50, 1) becomes (75, 93,
// -39, 1).
std::array<double, 4> Transform(const std::array<double, 16>& m, const std::array<double, 4>& v) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) {
            r[row] += m[k * 4 + row] * v[k];
        }
    }
    return r;
}

// Reads from the current context, so the view in question must be made current first.
std::array<double, 16> Modelview() {
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

void ExpectPosition(const std::array<double, 4>& expected, const std::array<GLfloat, 4>& actual) {
    for (int i = 0; i < 4; ++i) {
        // Wider than a check on small values would need: the coordinates reach about 100 and have
        // passed through single-precision matrix arithmetic.
        EXPECT_NEAR(expected[i], actual[i], 1e-3) << "position element " << i;
    }
}

}  // namespace

TEST(MainWindowLighting, StartUpGivesEachViewItsLightAndMaterial) {
    TForm1 form;
    ASSERT_NE(form.LightLeft, nullptr);
    ASSERT_NE(form.LightRight, nullptr);
    ASSERT_NE(form.MaterialLeft, nullptr);
    ASSERT_NE(form.MaterialRight, nullptr);
    // The Ref members hold the address of the form's pointer, not of the light, so they follow
    // when that pointer is changed or set to null.
    EXPECT_EQ(form.LightRefLeft, &form.LightLeft);
    EXPECT_EQ(form.LightRefRight, &form.LightRight);
    EXPECT_EQ(form.MaterialRefLeft, &form.MaterialLeft);
    EXPECT_EQ(form.MaterialRefRight, &form.MaterialRight);
    for (QObject* owned :
         {static_cast<QObject*>(form.LightLeft), static_cast<QObject*>(form.LightRight),
          static_cast<QObject*>(form.MaterialLeft), static_cast<QObject*>(form.MaterialRight)}) {
        // As children of the form, these objects are deleted along with it if they still exist
        // then.
        EXPECT_EQ(owned->parent(), &form);
    }
    // The two lights start out differing in one respect: the left one is a spot light with cut-off
    // 90, the right one has the plain defaults.
    ExpectProperties(WithSpot(kDefaultLight, 90), PropertiesOf(*form.LightLeft), "left light");
    ExpectProperties(kDefaultLight, PropertiesOf(*form.LightRight), "right light");
    ExpectProperties(kDefaultMaterial, PropertiesOf(*form.MaterialLeft), "left material");
    ExpectProperties(kDefaultMaterial, PropertiesOf(*form.MaterialRight), "right material");
}

TEST(MainWindowLighting, DefaultsOverwriteEveryEditedValue) {
    TForm1 form;
    TMyLight& light = *form.LightLeft;
    light.SetWhich(6);
    light.SetCutoff(12);
    light.SetShade(shFlat);
    light.SetPosition(false);
    light.SetDirection(false);
    light.SetAmbientGreen(0.5f);
    light.SetDiffuseAlpha(0.5f);
    light.SetSpecularRed(0.5f);
    light.SetSpotDirectY(3);
    light.SetSpotDirectZ(4);
    light.SetLightPlaceW(0);
    // The plain table is expected, without WithSpot: the reset also takes away the spot the left
    // light has at start-up, giving SpotLight off and Cutoff 180.
    form.SetLightDefaults(form.LightRefLeft);
    ExpectProperties(kDefaultLight, PropertiesOf(light), "light");

    TMyMaterial& material = *form.MaterialLeft;
    material.SetEnabled(false);
    material.SetaFace(faBack);
    material.SetdFace(faFront);
    material.SetsFace(faBack);
    material.SetmShine(64);
    material.SetAmbientAlpha(0.5f);
    material.SetDiffuseRed(0.5f);
    material.SetSpecularBlue(0.5f);
    form.SetMaterialDefaults(form.MaterialRefLeft);
    ExpectProperties(kDefaultMaterial, PropertiesOf(material), "material");
}

TEST(MainWindowLighting, DestroyFreesLightsAndMaterialsInOrder) {
    TForm1 form;
    QStringList freed;
    // Listed in the reverse of the expected order, so the order of connecting cannot produce the
    // expected result.
    const std::pair<QObject*, const char*> watched[] = {{form.MaterialRight, "MaterialRight"},
                                                        {form.LightRight, "LightRight"},
                                                        {form.MaterialLeft, "MaterialLeft"},
                                                        {form.LightLeft, "LightLeft"}};
    for (const auto& [object, name] : watched) {
        // The destroyed signal comes from the object's own destructor, so the list records real
        // deletions. The capture name = name makes a copy, since a structured binding cannot be
        // captured directly in C++17.
        QObject::connect(object, &QObject::destroyed, [&freed, name = name] { freed << name; });
    }
    form.FormDestroy();
    EXPECT_EQ(freed, QStringList({"LightLeft", "MaterialLeft", "LightRight", "MaterialRight"}));
    EXPECT_EQ(form.LightLeft, nullptr);
    EXPECT_EQ(form.MaterialLeft, nullptr);
    EXPECT_EQ(form.LightRight, nullptr);
    EXPECT_EQ(form.MaterialRight, nullptr);
}

// Each frame hands the view's light over; "vor" with the identity matrix, "nach" with the
// matrix the frame was drawn with.
TEST(MainWindowLighting, RadioGroupChoosesTheMatrixTheLightIsPlacedWith) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(WaitForViews(form));
    const std::array<double, 4> place = {70, 100, -50, 1};
    struct View {
        TDeviceContext dc;
        TRenderingContext rc;
        float cutoff;
    };
    // The differing cut-offs show that each context received its own view's light: 90 for the left
    // spot light, 180 for the right.
    const View views[] = {{form.DCLeft, form.RCLeft, 90}, {form.DCRight, form.RCRight, 180}};

    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "vor" : "nach");
        form.RGLightBeforeRotation->SetItemIndex(mode);
        // Leave a moved modelview matrix in each view: only "nach" may use it.
        for (const View& view : views) {
            MakeCurrent(view.dc, view.rc);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // In mode 0 the place must still read back as (70, 100, -50, 1), which fails if this
            // translation is in force when the light is sent.
            glTranslated(5, -7, 11);
            // Switched off so that finding it on later proves the coming frame enabled it.
            glDisable(GL_LIGHT1);
        }
        form.FormPaint();
        for (const View& view : views) {
            MakeCurrent(view.dc, view.rc);
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
            EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
            EXPECT_FLOAT_EQ(LightValue(GL_LIGHT1, GL_SPOT_CUTOFF)[0], view.cutoff);
            // After the frame the context still holds the matrix it was drawn with, so for mode 1
            // the expected eye position can be computed from it.
            const std::array<double, 4> expected =
                mode == 0 ? place : Transform(Modelview(), place);
            ExpectPosition(expected, LightValue(GL_LIGHT1, GL_POSITION));
        }
    }
}

TEST(MainWindowLighting, NoChosenModeLeavesTheLightOut) {
    TForm1 form;
    // Set before the window is shown. The group starts at index 0, and a first frame in that mode
    // would already have enabled the lighting states tested below.
    form.RGLightBeforeRotation->SetItemIndex(-1);
    form.show();
    ASSERT_TRUE(WaitForViews(form));
    form.FormPaint();
    MakeCurrent(form.DCLeft, form.RCLeft);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}
