#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QFontInfo>

#include "app/Unit1.h"
#include "scene/MyFont.h"
#include "tests/TestSupport.h"

// Each view gets its own font, built in its own context: red Times New Roman on the left, blue
// Lucida Handwriting Kursiv on the right.
TEST(FormFont, StartUpBuildsOneFontPerView) {
    TForm1 form;
    ASSERT_NE(form.FontLeft, nullptr);
    ASSERT_NE(form.FontRight, nullptr);
    EXPECT_EQ(form.FontLeft->parent(), &form);
    EXPECT_EQ(form.FontRight->parent(), &form);

    const struct {
        TMyFont* font;
        TDeviceContext dc;
        TRenderingContext rc;
        TMyFont::TColor color;
        const char* family;
        bool italic;
    } views[] = {
        {form.FontLeft, form.DCLeft, form.RCLeft, {1, 0, 0, 1}, "Liberation Serif", false},
        {form.FontRight, form.DCRight, form.RCRight, {0, 0, 1, 1}, "Z003", true},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.family);
        EXPECT_TRUE(view.font->Enabled());
        EXPECT_EQ(view.font->Color(), view.color);
        EXPECT_EQ(view.font->FontSize(), 36);
        ASSERT_NE(view.font->Font(), nullptr);
        const QFontInfo info(*view.font->Font());
        EXPECT_EQ(info.family().section(" [", 0, 0), view.family);
        EXPECT_EQ(info.italic(), view.italic);
        ASSERT_TRUE(MakeCurrent(view.dc, view.rc));
        EXPECT_TRUE(glIsList(view.font->ListBase() + 'X'));
        EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    }

    form.FormDestroy();
    EXPECT_EQ(form.FontLeft, nullptr);
    EXPECT_EQ(form.FontRight, nullptr);
}
