/*
 * Implements a line edit that filters typing by a two-character type code and paints itself when
 * disabled. SetMyFieldType normalises the code. From then on, key presses are tested character by
 * character against it, and focus changes tidy the text. The decisions sit in free functions that
 * work on plain text, while the widget methods only feed them and apply the result. Pasted text
 * and text set by the program do not go through the typing filter, so whoever reads a number must
 * still parse it.
 */
#include "dialogs/MyEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

namespace {

// Marks a slot that no code has filled yet. As a sign rule it admits both signs at any position.
const QChar kNoChar(0);

// Includes the space, code 32, so trimming removes blanks as well.
bool IsControlCode(QChar c) {
    return c.unicode() <= 32;
}

// Changes only a to z, one character for one, so the length stays the same; a full Unicode
// upper-casing could turn one letter into two.
QString UpperCaseAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= QChar('a') && c <= QChar('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return text;
}

// True for an empty text too. Only spaces count as blank here, not tabs.
bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != QChar(' ')) {
            return false;
        }
    }
    return true;
}

QString RemoveChar(QString text, QChar c) {
    return text.remove(c);
}

bool IsNumericKind(QChar kind) {
    return kind == QChar('F') || kind == QChar('I');
}

// A sign under the sign rule blank: only into a blank text or one led by the same sign.
bool SignFitsText(QChar sign, const QString& text) {
    // The blank test comes first, so front() is not called on an empty text.
    return IsBlank(text) || text.front() == sign;
}

// The star refuses both signs, '+' refuses a minus and '-' refuses a plus. A sign that passes, or
// a blank rule, must still fit the text: with rule '-', a minus is taken into "" or "-5" but not
// into "5".
bool AdmitsSign(QChar rule, QChar sign, const QString& text) {
    if (rule == kNoChar) {
        return true;
    }
    if (rule == QChar('*')) {
        return false;
    }
    if (rule == QChar('+') && sign == QChar('-')) {
        return false;
    }
    if (rule == QChar('-') && sign == QChar('+')) {
        return false;
    }
    return SignFitsText(sign, text);
}

bool IsShortcut(const QKeyEvent* event) {
    return (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

}  // namespace

// Moves two indexes inwards until each meets a character above code 32. A text made only of such
// codes lets them meet and gives an empty text.
QString TrimControlCodes(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsControlCode(text[begin])) {
        ++begin;
    }
    while (end > begin && IsControlCode(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool IsDecimalSeparator(QChar c) {
    return c == QChar(',') || c == QChar('.') || QLocale().decimalPoint() == QString(c);
}

QString TMyPropertyType::Text() const {
    QString text;
    for (int i = 0; i < Length; ++i) {
        text += Slot[i];
    }
    return text;
}

// Only the first two characters count, and they are cut before trimming. "f*" gives 'F' and '*'; "
// f*" is cut to " f" and gives 'F' with length 1. An empty code sets the length to 0 but leaves
// both slots, and since the filters read the slots without looking at the length, the earlier kind
// stays in force.
TMyPropertyType NormaliseFieldType(const TMyPropertyType& previous, const QString& v) {
    const QString s = UpperCaseAsciiLetters(TrimControlCodes(v.left(2))).left(2);
    TMyPropertyType stored = previous;
    stored.Length = int(s.size());
    if (s.size() >= 1) {
        stored.Slot[0] = IsNumericKind(s[0]) ? s[0] : QChar('X');
    }
    if (s.size() == 2) {
        const QString rules(" *+-");
        stored.Slot[1] = rules.contains(s[1]) ? s[1] : QChar(' ');
    }
    return stored;
}

bool AdmitsTypedChar(const TMyPropertyType& type, const QString& text, QChar typed) {
    const QChar kind = type.Slot[0];
    // Kinds other than 'F' and 'I', including a code never set, take every character.
    if (!IsNumericKind(kind)) {
        return true;
    }
    if (typed == QChar('+') || typed == QChar('-')) {
        return AdmitsSign(type.Slot[1], typed, text);
    }
    const bool backspace = typed.unicode() == 8;
    const bool digit = typed >= QChar('0') && typed <= QChar('9');
    const bool separator = kind == QChar('F') && IsDecimalSeparator(typed);
    return backspace || digit || separator;
}

// Separators are dropped, not rounded at: "12,5" becomes "125".
QString TidyOnFocusIn(const TMyPropertyType& type, const QString& text) {
    if (type.Slot[0] == QChar('I')) {
        return RemoveChar(RemoveChar(text, QChar(',')), QChar('.'));
    }
    return text;
}

// An empty text becomes "0" and a lone "-" becomes "-0", so a numeric field left without digits
// can still be parsed. Other texts stay as they are, even if they are no number.
QString CompleteOnFocusOut(const TMyPropertyType& type, const QString& text) {
    if (!IsNumericKind(type.Slot[0])) {
        return text;
    }
    const QString trimmed = TrimControlCodes(text);
    if (IsBlank(text) || trimmed == "-" || trimmed == "+") {
        return text + "0";
    }
    return text;
}

// Both colours are copied from the palette at construction; later palette changes do not reach
// them.
TMyBaseEdit::TMyBaseEdit(QWidget* parent)
    : QLineEdit(parent),
      disabledColor_(palette().color(QPalette::Active, QPalette::Base)),
      disabledTextColor_(palette().color(QPalette::Disabled, QPalette::Text)) {}

void TMyBaseEdit::SetMyDisabledColor(const QColor& color) {
    if (color == disabledColor_) {
        return;
    }
    disabledColor_ = color;
    RepaintIfDisabled();
}

void TMyBaseEdit::SetMyDisabledTextColor(const QColor& color) {
    if (color == disabledTextColor_) {
        return;
    }
    disabledTextColor_ = color;
    RepaintIfDisabled();
}

void TMyBaseEdit::SetMyFieldType(const QString& code) {
    // Passes the current type in as well, so that a shorter code keeps the slots it does not
    // mention.
    fieldType_ = NormaliseFieldType(fieldType_, code);
}

// A disabled control shows its new colour at once; an enabled one keeps its look.
void TMyBaseEdit::RepaintIfDisabled() {
    if (!isEnabled()) {
        repaint();
    }
}

void TMyBaseEdit::paintEvent(QPaintEvent* event) {
    if (isEnabled()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The disabled look is drawn entirely here, without the base class: a filled rectangle and the
    // text one pixel in from the top left, so no frame appears.
    QPainter painter(this);
    painter.fillRect(rect(), disabledColor_);
    painter.setFont(font());
    painter.setPen(disabledTextColor_);
    painter.drawText(rect().adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text());
}

TMyEdit::TMyEdit(QWidget* parent) : TMyBaseEdit(parent) {}

// Only typed characters are filtered; control keys and shortcuts keep their own handling
// (Enter still reaches the dialog's default button, Ctrl+V still pastes).
void TMyEdit::keyPressEvent(QKeyEvent* event) {
    // One key event can carry several characters. Each is tested against the text as it was before
    // the key, and one refused character drops the whole event.
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.front().unicode() > 31 &&
                           typed.front().unicode() != 127 && !IsShortcut(event);
    if (printable) {
        for (QChar c : typed) {
            if (!AdmitsTypedChar(FieldType(), text(), c)) {
                // Accepting the event without passing it on keeps the refused key from travelling
                // to the parent widget.
                event->accept();
                return;
            }
        }
    }
    TMyBaseEdit::keyPressEvent(event);
}

void TMyEdit::focusInEvent(QFocusEvent* event) {
    // The base class goes first, so the selection it makes on tabbing in already exists when the
    // text is tidied.
    TMyBaseEdit::focusInEvent(event);
    ReplaceText(TidyOnFocusIn(FieldType(), text()));
}

void TMyEdit::focusOutEvent(QFocusEvent* event) {
    TMyBaseEdit::focusOutEvent(event);
    ReplaceText(CompleteOnFocusOut(FieldType(), text()));
}

// Leaves an unchanged text alone, so the selection made on entering the field stays. The
// tidied text is still the user's edit, or still the model's value.
void TMyEdit::ReplaceText(const QString& text) {
    if (text != this->text()) {
        // setText clears the modified flag, so it is saved and put back. Otherwise a field the
        // user had edited would look unedited, and the next fill of the dialog would overwrite it.
        const bool edited = isModified();
        setText(text);
        setModified(edited);
    }
}
