/*
 * Tests an edit control that filters typed characters by a short field code, tidies its text on
 * focus changes and paints itself when disabled. Most tests walk a table: a new control takes the
 * row's code and starting text, gets synthetic key or focus events, and its text is compared with
 * the row. A LocaleScope sets the locale the control works under. The painting test compares
 * grabbed images instead, by single pixels and by the box around the text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QTest>

#include "dialogs/MyEdit.h"
#include "tests/DialogTestSupport.h"
#include "tests/TestSupport.h"

namespace {

// A fresh control given these codes in turn (none: the code was never written).
std::unique_ptr<TMyEdit> EditWithCodes(std::initializer_list<const char*> codes) {
    // The codes go to one and the same control, so a later code meets what an earlier one left
    // behind; the row {"I-", "F"} depends on this.
    auto edit = std::make_unique<TMyEdit>();
    for (const char* code : codes) {
        edit->SetMyFieldType(QString::fromUtf8(code));
    }
    return edit;
}

void SendFocus(QWidget* widget, QEvent::Type type) {
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and is
    // handled before the text is compared.
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

struct TypingCase {
    std::initializer_list<const char*> codes;
    const char* before;
    const char* typed;
    const char* after;
};

TEST(MyEditTest, TypedCharactersFollowKindAndSignRule) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    const TypingCase cases[] = {
        {{"F"}, "", "12,5", "12,5"},    {{"F"}, "", "1.5", "1.5"},
        {{"I"}, "", "1,5.2", "152"},    {{"I"}, "", "a b", ""},
        {{"F"}, "5", "-", "5-"},  // a one-letter code leaves every sign admitted
        {{"I"}, "", "+-+", "+-+"},      {{"FA"}, "", "-", "-"},  // sign rule blank
        {{"FA"}, "  ", "+", "  +"},     {{"FA"}, "5", "-", "5"},
        {{"FA"}, "-5", "-", "-5-"},  // the first character decides, not the caret
        {{"FA"}, "+5", "-", "+5"},      {{"I*"}, "", "+-7", "7"},
        {{"I+"}, "", "-+", "+"},        {{"I-"}, "", "+-", "-"},
        {{"I-", "F"}, "", "+-,", "-,"},  // the rule stays in its slot after a shorter code
        {{"X"}, "", "a.,+ ", "a.,+ "},  {{}, "", "a.,", "a.,"},  // never written: no filtering
    };
    // Take "FA": its second slot becomes a blank, and under that rule these rows admit a sign when
    // the text is empty or starts with a blank or a minus. So "-5" takes another minus and becomes
    // "-5-", while "5" and "+5" refuse it. setText leaves the caret at the end, so typed
    // characters follow the starting text.
    for (const TypingCase& c : cases) {
        auto edit = EditWithCodes(c.codes);
        edit->setText(c.before);
        QTest::keyClicks(edit.get(), c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.after)
            << "code " << edit->MyFieldType().toStdString() << ", text '" << c.before
            << "', typed '" << c.typed << "'";
    }
}

TEST(MyEditTest, ControlKeysKeepTheirEditing) {
    auto edit = EditWithCodes({"I*"});
    edit->setText("123");
    // Backspace at the end makes 12, Home moves to the front, Delete takes the 1. The filter must
    // let these keys through.
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    QTest::keyClick(edit.get(), Qt::Key_Home);
    QTest::keyClick(edit.get(), Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "2");
}

struct FocusCase {
    const char* code;
    const char* text;
    const char* afterFocusIn;
    const char* afterFocusOut;
};

TEST(MyEditTest, FocusChangesTidyTheText) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    const FocusCase cases[] = {
        {"I", "1.000", "1000", "1000"}, {"I", "1,5", "15", "15"},    {"F", "2.5", "2.5", "2.5"},
        {"F", "2,5", "2,5", "2,5"},     {"F", "", "", "0"},          {"I", "-", "-", "-0"},
        {"F", "  ", "  ", "  0"},       {"I", " + ", " + ", " + 0"}, {"F", "12", "12", "12"},
        {"F", "-", "-", "-0"},          {"X", "1.5", "1.5", "1.5"},  {"X", "", "", ""},
    };
    // Focus out starts from the text that focus in left. An integer field drops separators on
    // entry, so "1,5" becomes 15. On leaving, a numeric field without a digit gets a 0 appended,
    // so " + " ends as " + 0". Kind X keeps its text.
    for (const FocusCase& c : cases) {
        auto edit = EditWithCodes({c.code});
        edit->setText(QString::fromUtf8(c.text));
        SendFocus(edit.get(), QEvent::FocusIn);
        EXPECT_EQ(edit->text().toStdString(), c.afterFocusIn) << c.code << " '" << c.text << "'";
        SendFocus(edit.get(), QEvent::FocusOut);
        EXPECT_EQ(edit->text().toStdString(), c.afterFocusOut) << c.code << " '" << c.text << "'";
    }
}

// In every locale a float field takes the full stop as well as the comma, and keeps it on
// entering; an integer field still takes neither.
TEST(MyEditTest, FloatFieldsTakeCommaAndFullStopInEveryLocale) {
    // German uses a decimal comma, the other two a full stop, yet the expected texts do not
    // differ.
    const std::pair<QLocale::Language, QLocale::Territory> locales[] = {
        {QLocale::German, QLocale::Germany},
        {QLocale::English, QLocale::UnitedStates},
        {QLocale::C, QLocale::AnyTerritory},
    };
    for (const auto& [language, territory] : locales) {
        LocaleScope locale(language, territory);
        // QLocale() gives the default locale, so the name has to be read after the LocaleScope is
        // in place.
        const std::string name = QLocale().name().toStdString();
        const TypingCase cases[] = {
            {{"F"}, "", "12.5", "12.5"},
            {{"F"}, "", "-0,5", "-0,5"},
            {{"I"}, "", "1,5.2", "152"},
        };
        for (const TypingCase& c : cases) {
            auto edit = EditWithCodes(c.codes);
            edit->setText(c.before);
            QTest::keyClicks(edit.get(), c.typed);
            EXPECT_EQ(edit->text().toStdString(), c.after) << name << " typed " << c.typed;
        }
        auto edit = EditWithCodes({"F"});
        edit->setText("2.5");
        SendFocus(edit.get(), QEvent::FocusIn);
        EXPECT_EQ(edit->text(), "2.5") << name;
    }
}

struct CodeCase {
    const char* written;
    const char* readBack;
    char kind;
    char signRule;
};

TEST(MyEditTest, FieldTypeIsNormalised) {
    const CodeCase cases[] = {
        {"f", "F", 'F', 0},
        {" i ", "I", 'I', 0},
        {"Z", "X", 'X', 0},
        {"FA", "F ", 'F', ' '},
        {"F ", "F", 'F', 0},  // the trailing blank is trimmed away: no
                              // sign rule
        {"i*x", "I*", 'I', '*'},
        {"x+", "X+", 'X', '+'},
        {"\tF", "F", 'F', 0},
        {"  F", "", 0, 0},  // only the first two characters count, and they are blank
        {"", "", 0, 0},
        {"\xC3\xA4-", "X-", 'X', '-'},  // a non-ASCII letter stays as it
                                        // is, then becomes X
    };
    // The code is cut to two characters before it is trimmed: " i " gives " i" and then I, whereas
    // "  F" gives two blanks and ends empty. An unknown kind becomes X, an unknown second
    // character a blank.
    for (const CodeCase& c : cases) {
        auto edit = EditWithCodes({c.written});
        EXPECT_EQ(edit->MyFieldType().toStdString(), c.readBack) << "'" << c.written << "'";
        EXPECT_EQ(edit->FieldType().Slot[0], QChar(c.kind)) << "'" << c.written << "'";
        EXPECT_EQ(edit->FieldType().Slot[1], QChar(c.signRule)) << "'" << c.written << "'";
    }
}

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The box around every pixel that differs from the background colour.
QRect InkBox(const QImage& image, QColor background) {
    // A default QRect is null; uniting it with a pixel gives just that pixel, and without ink it
    // stays empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

TEST(MyEditTest, DisabledControlPaintsInItsOwnColours) {
    TMyEdit edit;
    edit.resize(60, 21);
    edit.setAlignment(Qt::AlignRight);
    edit.setText("88");
    const QImage enabledBefore = Grab(edit);
    edit.SetMyDisabledColor(QColor(255, 255, 0));
    edit.SetMyDisabledTextColor(QColor(0, 0, 255));
    EXPECT_EQ(Grab(edit), enabledBefore) << "the disabled colours show on an enabled control";

    edit.setEnabled(false);
    const QImage disabled = Grab(edit);
    EXPECT_EQ(disabled.pixelColor(0, 0), QColor(255, 255, 0));
    EXPECT_EQ(disabled.pixelColor(59, 20), QColor(255, 255, 0));
    const QRect ink = InkBox(disabled, QColor(255, 255, 0));
    ASSERT_FALSE(ink.isEmpty());
    // Left-aligned from (1, 1) whatever the control's own alignment.
    EXPECT_GE(ink.left(), 1);
    EXPECT_LE(ink.left(), 4);
    // In a control 60 pixels wide, right-aligned text would reach past column 30.
    EXPECT_LT(ink.right(), 30);
    EXPECT_GE(ink.top(), 1);
    // Smoothed glyph edges mix blue with the yellow ground, so one nearly pure blue pixel is
    // enough.
    bool bluest = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QColor c = disabled.pixelColor(x, y);
            bluest = bluest || (c.blue() > 200 && c.red() < 100 && c.green() < 100);
        }
    }
    EXPECT_TRUE(bluest) << "no text in the disabled text colour";

    edit.SetMyDisabledColor(QColor(0, 255, 0));
    EXPECT_EQ(Grab(edit).pixelColor(0, 0), QColor(0, 255, 0));
}

}  // namespace
