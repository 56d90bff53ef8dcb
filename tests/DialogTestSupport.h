#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "app/PropertyDialogs.h"
#include "app/Unit1.h"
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

// What the user does to replace a field's text: select it all, then type (through the
// field's filter) or paste (unfiltered).
inline void TypeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}
inline void PasteInto(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field->selectAll();
    field->paste();
}

// A main window on screen (a window that shows nowhere draws nothing), under the German locale
// the fields are made for.
class DialogOnMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        // Its frames would render the views between the steps of a test.
        form->Timer1->stop();
        ASSERT_TRUE(ShowWithBothViews(*form));
        // The views' first frames come with the first expose, not in a test's step.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form->FramesShown() > 0 && !form->RenderPending(); }));
    }

    // Gives both views a clear colour of ours; a render puts its own back.
    void MarkViews() {
        for (auto [dc, rc] : Views()) {
            MakeCurrent(dc, rc);
            glClearColor(kMark[0], kMark[1], kMark[2], kMark[3]);
        }
    }
    bool BothViewsRendered() const { return RenderedViews() == 2; }
    bool NeitherViewRendered() const { return RenderedViews() == 0; }

    LocaleScope german{QLocale::German, QLocale::Germany};
    std::unique_ptr<TForm1> form;

  private:
    static constexpr GLfloat kMark[4] = {0.25f, 0.5f, 0.75f, 1.0f};

    std::array<std::pair<TDeviceContext, TRenderingContext>, 2> Views() const {
        return {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}};
    }
    int RenderedViews() const {
        int rendered = 0;
        for (auto [dc, rc] : Views()) {
            MakeCurrent(dc, rc);
            std::array<GLfloat, 4> clear{};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
            rendered += std::equal(clear.begin(), clear.end(), kMark) ? 0 : 1;
        }
        return rendered;
    }
};
