#pragma once

#include <QChar>
#include <QColor>
#include <QLineEdit>
#include <QString>

#include <array>

// The two-character field-type code: slot 0 the kind ('F', 'I', 'X'), slot 1 the sign rule.
struct TMyPropertyType {
    int Length = 0;
    std::array<QChar, 2> Slot{QChar(0), QChar(0)};

    // The slots up to the stored length.
    QString Text() const;
};

// The text without leading and trailing characters of codes 0 to 32.
QString TrimControlCodes(const QString& text);

// Stores the code v into a previous code: trimmed, upper-cased, unknown kinds become 'X' and
// unknown sign rules a blank; a slot beyond the new length keeps its previous character.
TMyPropertyType NormaliseFieldType(const TMyPropertyType& previous, const QString& v);

// A decimal separator a float field takes: the comma it is made for, the full stop, or the
// user's locale's own.
bool IsDecimalSeparator(QChar c);

// Whether a typed character may go into a field of this type that holds text.
bool AdmitsTypedChar(const TMyPropertyType& type, const QString& text, QChar typed);

// The text after entering a field: an integer field loses its separators.
QString TidyOnFocusIn(const TMyPropertyType& type, const QString& text);

// The text after leaving a field: a field without digits gets a "0" appended.
QString CompleteOnFocusOut(const TMyPropertyType& type, const QString& text);

// A single-line edit with its own look while disabled and a field-type code.
class TMyBaseEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TMyBaseEdit(QWidget* parent = nullptr);

    QColor MyDisabledTextColor() const { return disabledTextColor_; }
    QColor MyDisabledColor() const { return disabledColor_; }
    QString MyFieldType() const { return fieldType_.Text(); }
    const TMyPropertyType& FieldType() const { return fieldType_; }

    virtual void SetMyDisabledColor(const QColor& color);
    virtual void SetMyDisabledTextColor(const QColor& color);
    void SetMyFieldType(const QString& code);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void RepaintIfDisabled();

    TMyPropertyType fieldType_;
    QColor disabledColor_;
    QColor disabledTextColor_;
};

// The numeric field: filters typed characters and tidies its text on focus changes.
class TMyEdit : public TMyBaseEdit {
    Q_OBJECT
  public:
    explicit TMyEdit(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void ReplaceText(const QString& text);
};
