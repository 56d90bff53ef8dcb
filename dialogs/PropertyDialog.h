#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "lighting/OGLinclude.h"
#include "platform/Errors.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TMyEdit;
class TUpDown;

// What a property dialog needs of the program; whoever creates the dialog hands it in.
struct TDialogHost {
    // The window the dialog places itself beside and docks to.
    const QWidget* window = nullptr;
    // Renders both views at once, which hands the edited values to OpenGL.
    std::function<void()> repaint;
};

// A colour field of the light and material dialogs and the component of the shared colour
// record it shows, in percent.
struct TColorField {
    const char* name;
    float (TLitColors::*get)() const;
    void (TLitColors::*set)(float);
};
extern const std::array<TColorField, 12> kColorFields;
// The twelve components as an apply reads them from the fields, in the order of kColorFields.
using TColorValues = std::array<float, 12>;

// Edges of a rectangle; right and bottom lie just outside it (left + width, top + height).
struct TEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static TEdges Of(const QRect& rect);
};

// How near, in pixels, a dialog must come to an edge to snap to it.
constexpr int kSnapDistance = 50;

// Adjusts a dialog's proposed left x and top y so that it snaps to the work area's edges or,
// failing those, docks beside the main window; the size cx, cy never changes.
void SnapToEdges(int& x, int& y, int cx, int cy, const TEdges& workArea, const TEdges& mainWindow);

// Number to text in the user's locale: up to 15 significant digits, no grouping.
QString NumberToText(double value);

// A colour component in 0..1 as the whole percentage a field shows (halves to even).
QString PercentText(float component);

// The number a field's text stands for (blank counts as 0), read with the comma, the full stop
// or the locale's decimal separator; none for a text that is not a finite number.
std::optional<double> FieldNumber(const QString& text);

// The number a field's text stands for, limited to low..high unless the two are equal.
// Raises "'<text>' ist kein gültiger Gleitkommawert" for a text that is not a number or whose
// number a single cannot hold.
double GetFieldValue(const QString& text, double low, double high);

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// A field whose text is no number, raised by an apply: the message begins with the field's
// label, and the field is where the user corrects it.
class TFieldError : public TRaisedError {
  public:
    TFieldError(const QString& message, TMyEdit* field);
    TMyEdit* Field() const { return field_; }

  private:
    TMyEdit* field_;
};

// What the light and material dialogs share: the look, the colour fields, activation,
// placement beside the main window and snapping on every move.
class TPropertyDialog : public QDialog {
    Q_OBJECT
  public:
    TPropertyDialog(TDialogHost host, const QString& caption, QSize clientSize);

    virtual void FormActivate() = 0;
    void FormShow();
    void btnEndeClick();
    virtual void btnApplyClick() = 0;
    virtual void btnResetClick() = 0;

    // A position change of the dialog: snapped, then carried out.
    void PlaceAt(QPoint proposed);

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    QLabel* AddLabel(const QString& caption, int left, int top);
    TMyEdit* AddField(const QString& name, const QRect& at, const QString& kind,
                      const QString& text);
    TUpDown* AddSpin(const QString& name, TMyEdit* field, const QRect& at, int min, int max,
                     int start);
    QCheckBox* AddCheckBox(const QString& name, const QString& caption, const QRect& at);
    QPushButton* AddButton(const QString& name, const QString& caption, const QRect& at);
    // "Ein": the caption stands left of the box.
    QCheckBox* AddOnOffBox(const QRect& at);
    // Connects the three buttons to their handlers; errors they raise go to the error box.
    void ConnectButtons(QPushButton* ende, QPushButton* reset, QPushButton* apply);
    // Tab moves through the controls in this order.
    void SetFocusChain(const QList<QWidget*>& order);
    // A field is called by its row label and column head (without the colon), in the error
    // box and for screen readers.
    static void NameField(TMyEdit* field, const QLabel* row, const QLabel* column = nullptr);
    // The colour fields by their rows (ambient, diffuse, specular) and columns (red to alpha).
    void NameColorFields(const std::array<const QLabel*, 3>& rows,
                         const std::array<const QLabel*, 4>& columns) const;

    // Activation shows the model in a field, unless the user has edited the field since it
    // was last filled and not applied it yet.
    static void Fill(TMyEdit* field, const QString& text);
    // Every field counts as showing the model again (after an apply or a reset).
    void ForgetEdits() const;
    // GetFieldValue of a field; a text that is no number raises a TFieldError.
    static double FieldValue(TMyEdit* field, double low, double high);

    // The colour fields show the record's components; apply reads all of them first (raising
    // for a field that holds no number), then stores them.
    void ShowColors(const TLitColors& colors) const;
    TColorValues ColorValues() const;
    static void StoreColors(TLitColors& colors, const TColorValues& values);
    void RepaintViews() const;

  private:
    TMyEdit* ColorField(const TColorField& color) const;
    void StepAsideFromOthers();
    const TPropertyDialog* DialogInTheWay() const;
    // The apply of the button (or of Enter): a field that holds no number is reported and
    // gets the focus with its text selected.
    void ApplyOrShowBadField();

    TDialogHost host_;
    QPoint lastPlaced_{0, 0};
    QPoint lastProposed_{0, 0};
};

// Shows a dialog, or brings an already visible one to the front, and makes it the active
// window; a dialog that was never created is skipped.
void ShowPropertyDialog(TPropertyDialog* dialog);
