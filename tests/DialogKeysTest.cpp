#include <gtest/gtest.h>

#include <QTest>

#include "dialogs/MyEdit.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "tests/DialogTestSupport.h"

namespace {

// The main window with both dialogs, created as the program entry creates them.
class DialogKeys : public DialogOnMainWindow {
  protected:
    void SetUp() override {
        DialogOnMainWindow::SetUp();
        light = CreateLightProperties(*form);
        material = CreateMaterialProperties(*form);
        FLightProperties = light.get();
        FMaterialProperties = material.get();
    }
    void TearDown() override {
        FLightProperties = nullptr;
        FMaterialProperties = nullptr;
    }
    // Presses the key on the main window with no render outstanding, and checks that the key
    // itself neither rendered a view nor asked for a render.
    void PressWithoutRender(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
        MarkViews();
        QTest::keyClick(form.get(), key, modifiers);
        EXPECT_TRUE(NeitherViewRendered());
        EXPECT_FALSE(form->RenderPending());
    }

    std::unique_ptr<TFLightProperties> light;
    std::unique_ptr<TFMaterialProperties> material;
};

// The keys neither render nor ask for a render. The window system renders on its own account
// meanwhile (a view's expose can come after the window's first paint, a dialog's activation
// repaints): each key is pressed once no render is outstanding and judged at once.
TEST_F(DialogKeys, LAndMShowTheDialogsWithoutRendering) {
    EXPECT_FALSE(light->isVisible());
    EXPECT_FALSE(material->isVisible());
    form->LightLeft->SetAmbientRed(0.5f);
    form->MaterialLeft->SetmShine(0.25f);
    PressWithoutRender(Qt::Key_L);
    EXPECT_TRUE(light->isVisible());
    EXPECT_FALSE(material->isVisible());
    // Beside a main window at the work area's origin: flush against its right edge.
    const QRect main = form->frameGeometry();
    EXPECT_EQ(light->pos(), QPoint(main.x() + main.width(), main.y()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(light.get()));
    EXPECT_EQ(light->edtAmbientRed->text(), "50") << "activation read the light";

    PressWithoutRender(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_TRUE(material->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(material.get()));
    EXPECT_EQ(material->edtShining->text(), "25");

    const QPoint lightAt = light->pos();
    PressWithoutRender(Qt::Key_L);
    EXPECT_TRUE(QTest::qWaitForWindowActive(light.get())) << "a visible dialog comes to the front";
    EXPECT_EQ(light->pos(), lightAt);
}

TEST_F(DialogKeys, KeysTypedInADialogStayThere) {
    QTest::keyClick(form.get(), Qt::Key_L);
    light->EdtLightPosX->setText("5");
    QTest::keyClick(light->EdtLightPosX, Qt::Key_Up);
    EXPECT_EQ(light->EdtLightPosX->text(), "6");
    QTest::keyClick(light->EdtLightPosX, Qt::Key_M);
    EXPECT_FALSE(material->isVisible());
}

}  // namespace
