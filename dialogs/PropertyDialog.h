#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class TForm1;
class TMyEdit;
class TUpDown;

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

// The number a field's text stands for (blank counts as 0), read with the comma or the
// locale's decimal separator; none for a text that is not a finite number.
std::optional<double> FieldNumber(const QString& text);

// The number a field's text stands for, limited to low..high unless the two are equal.
// Raises "'<text>' ist kein gültiger Gleitkommawert" for a text that is not a number or whose
// number a single cannot hold.
double GetFieldValue(const QString& text, double low, double high);

// A field's text without leading and trailing characters of codes 0 to 32.
QString TrimmedFieldText(const QString& text);

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// What the light and material dialogs share: the main window they edit through, the look,
// activation, placement beside the main window and snapping on every move.
class TPropertyDialog : public QDialog {
    Q_OBJECT
  public:
    TPropertyDialog(TForm1* form, const QString& caption, QSize clientSize);

    TForm1* Form() const { return form_; }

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

  private:
    TForm1* form_;
    QPoint lastPlaced_{0, 0};
    QPoint lastProposed_{0, 0};
};

// Shows a dialog, or brings an already visible one to the front, and makes it the active
// window; a dialog that was never created is skipped.
void ShowPropertyDialog(TPropertyDialog* dialog);
