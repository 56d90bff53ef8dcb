#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTest>

#include <memory>

#include "app/Unit1.h"
#include "platform/GLSurface.h"
#include "tests/TestSupport.h"

// The user's locale for the scope's lifetime.
class LocaleScope {
  public:
    LocaleScope(QLocale::Language language, QLocale::Territory territory) {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~LocaleScope() { QLocale::setDefault(previous_); }

  private:
    QLocale previous_;
};

// What the window system does when a window becomes the active one.
inline void SendActivation(QWidget* window) {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
}

// A shown main window with both views exposed, under the German locale the fields are made for.
class DialogOnMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return form->DCLeft->isExposed() && form->DCRight->isExposed(); }));
    }

    // Fills both views' front buffers with red, so that a render shows as a change.
    void PaintBothRed() {
        for (auto [dc, rc] :
             {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
            MakeCurrent(dc, rc);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc);
        }
    }

    static bool IsRed(TDeviceContext dc, TRenderingContext rc) {
        const FrontBuffer pixels(dc, rc);
        return pixels.At(pixels.Width() / 2, pixels.Height() / 2) == TRgb{255, 0, 0};
    }

    bool BothViewsRed() const {
        return IsRed(form->DCLeft, form->RCLeft) && IsRed(form->DCRight, form->RCRight);
    }
    bool NeitherViewRed() const {
        return !IsRed(form->DCLeft, form->RCLeft) && !IsRed(form->DCRight, form->RCRight);
    }

    LocaleScope german{QLocale::German, QLocale::Germany};
    std::unique_ptr<TForm1> form;
};
