/*
 * Holds what the property dialogs share: window placement, control creation, number conversion and
 * the handling of bad input. Showing a dialog docks it beside the main window and moves it clear
 * of other open dialogs; later moves by the user are snapped as they are reported. Activation
 * makes the derived class fill its controls, and fields with unapplied edits are passed over. On
 * Apply, field texts are parsed and limited, and a bad one travels as a TFieldError to
 * ApplyOrShowBadField, which reports it and returns the user to the field. The colour table links
 * field names to getters and setters for both directions.
 */
#include "dialogs/PropertyDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dialogs/MyEdit.h"
#include "platform/Errors.h"
#include "platform/UpDown.h"
#include "platform/WindowFont.h"

namespace {

QScreen* DesktopScreen() {
    return QGuiApplication::primaryScreen();
}

// Stage 1: the work area's edges. Each test sees what the ones before it left.
bool SnapToWorkArea(int& x, int& y, int cx, int cy, const TEdges& wa) {
    bool applied = false;
    if (x <= wa.left + kSnapDistance) {
        x = wa.left;
        applied = true;
    }
    if (x + cx >= wa.right - kSnapDistance) {
        x = wa.right - cx;
        applied = true;
    }
    if (y <= wa.top + kSnapDistance) {
        y = wa.top;
        applied = true;
    }
    if (y + cy >= wa.bottom - kSnapDistance) {
        y = wa.bottom - cy;
        applied = true;
    }
    return applied;
}

// Stage 2: docks one pixel clear of the main window's right and bottom edges, flush
// against its left and top edges.
bool SnapToMainWindow(int& x, int& y, int cx, int cy, const TEdges& m) {
    bool applied = false;
    // With the main window's right edge at 800, an x near 800 becomes 801. Horizontal and vertical
    // tests are independent, so the dialog can snap to a side without being level with the main
    // window.
    if (m.right - kSnapDistance < x && x <= m.right + kSnapDistance) {
        x = m.right + 1;
        applied = true;
    }
    if (m.left - kSnapDistance <= x + cx && x + cx < m.left + kSnapDistance) {
        x = m.left - cx;
        applied = true;
    }
    if (m.top - kSnapDistance < y + cy && y + cy <= m.top + kSnapDistance) {
        y = m.top - cy;
        applied = true;
    }
    if (m.bottom - kSnapDistance < y && y < m.bottom + kSnapDistance) {
        y = m.bottom + 1;
        applied = true;
    }
    return applied;
}

// Stage 3: whatever snapped stays inside the work area.
void KeepInWorkArea(int& x, int& y, int cx, int cy, const TEdges& wa) {
    if (x < wa.left) {
        x = wa.left;
    }
    // The right and bottom tests run after the left and top ones, so for a window larger than the
    // work area the right and bottom edges decide.
    if (x + cx > wa.right) {
        x = wa.right - cx;
    }
    if (y < wa.top) {
        y = wa.top;
    }
    if (y + cy > wa.bottom) {
        y = wa.bottom - cy;
    }
}

// Used for both writing and reading numbers, so a text the dialog produced can be parsed again by
// FieldNumber.
QLocale FieldLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

}  // namespace

TEdges TEdges::Of(const QRect& rect) {
    // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(). A
    // rectangle at 0 with width 100 gives right = 100, which is why the snapping code can use x +
    // cx directly.
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

void SnapToEdges(int& x, int& y, int cx, int cy, const TEdges& workArea, const TEdges& mainWindow) {
    bool applied = SnapToWorkArea(x, y, cx, cy, workArea);
    // The main window is tried only if no edge of the work area caught the dialog. If neither
    // stage applies, the position stays exactly as proposed.
    if (!applied) {
        applied = SnapToMainWindow(x, y, cx, cy, mainWindow);
    }
    if (applied) {
        KeepInWorkArea(x, y, cx, cy, workArea);
    }
}

QString NumberToText(double value) {
    // Adding zero turns a negative zero into a plain one, so no "-0" is shown.
    return FieldLocale().toString(value + 0.0, 'g', 15);
}

// The program never leaves the default rounding mode, so this is to nearest, halves to even.
double RoundHalfEven(double value) {
    // Halves go to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
    return std::nearbyint(value);
}

QString PercentText(float component) {
    // Rounding hides the error of single precision: 0.9 held as a float times 100 is slightly
    // below 90, but is shown as 90.
    return NumberToText(RoundHalfEven(component * 100.0));
}

std::optional<double> FieldNumber(const QString& text) {
    // An empty field counts as 0, not as an error.
    QString trimmed = TrimControlCodes(text);
    if (trimmed.isEmpty()) {
        trimmed = "0";
    }
    const QLocale locale = FieldLocale();
    // The fields are made for the comma; the full stop and the locale's own separator count
    // as well. There is no digit grouping.
    trimmed.replace(QChar(','), locale.decimalPoint());
    // After both replacements each comma and full stop is the locale's decimal point. "1,5" and
    // "1.5" both give 1.5, while "1,234.5" ends up with two decimal points and is no number.
    trimmed.replace(QChar('.'), locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    // Infinities and NaN would reach OpenGL unlimited: they count as no number.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Equal limits mean no limits. With 0 and 100, a value of 150 comes back as 100 without an error;
// only a text that is no finite number, or a value beyond the float range, is raised.
double GetFieldValue(const QString& text, double low, double high) {
    const QString trimmed = TrimControlCodes(text);
    std::optional<double> value = FieldNumber(trimmed);
    if (value && low != high) {
        value = std::clamp(*value, low, high);
    }
    // The values are stored as singles, which could not hold a larger one.
    if (!value || std::abs(*value) > std::numeric_limits<float>::max()) {
        Raise(
            QCoreApplication::translate("TPropertyDialog", "'%1' ist kein gültiger Gleitkommawert")
                .arg(trimmed));
    }
    return *value;
}

// Carries the field along with the message, so that the handler can put the focus there.
TFieldError::TFieldError(const QString& message, TMyEdit* field)
    : TRaisedError(message), field_(field) {}

// The order is part of the contract: three groups of four, red, green, blue, alpha.
// NameColorFields derives the labels from the index, and ColorValues and StoreColors match values
// to setters by it.
const std::array<TColorField, 12> kColorFields{{
    {"edtAmbientRed", &TLitColors::AmbientRed, &TLitColors::SetAmbientRed},
    {"edtAmbientGreen", &TLitColors::AmbientGreen, &TLitColors::SetAmbientGreen},
    {"edtAmbientBlue", &TLitColors::AmbientBlue, &TLitColors::SetAmbientBlue},
    {"edtAmbientAlpha", &TLitColors::AmbientAlpha, &TLitColors::SetAmbientAlpha},
    {"edtDiffuseRed", &TLitColors::DiffuseRed, &TLitColors::SetDiffuseRed},
    {"edtDiffuseGreen", &TLitColors::DiffuseGreen, &TLitColors::SetDiffuseGreen},
    {"edtDiffuseBlue", &TLitColors::DiffuseBlue, &TLitColors::SetDiffuseBlue},
    {"edtDiffuseAlpha", &TLitColors::DiffuseAlpha, &TLitColors::SetDiffuseAlpha},
    {"edtSpecularRed", &TLitColors::SpecularRed, &TLitColors::SetSpecularRed},
    {"edtSpecularGreen", &TLitColors::SpecularGreen, &TLitColors::SetSpecularGreen},
    {"edtSpecularBlue", &TLitColors::SpecularBlue, &TLitColors::SetSpecularBlue},
    {"edtSpecularAlpha", &TLitColors::SpecularAlpha, &TLitColors::SetSpecularAlpha},
}};

// Created without a parent, as a window of its own. The font is set before derived constructors
// add controls, so labels measure themselves with the font they inherit.
TPropertyDialog::TPropertyDialog(TDialogHost host, const QString& caption, QSize clientSize)
    : QDialog(nullptr), host_(std::move(host)) {
    setWindowTitle(caption);
    setFont(WindowFont());
    resize(clientSize);
    move(0, 0);
}

bool TPropertyDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Filled on each activation, not just on showing, so that changes made to the model
        // elsewhere appear when the user comes back.
        FormActivate();
    }
    return QDialog::event(event);
}

void TPropertyDialog::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; the dialog then keeps its place.
    if (!event->spontaneous()) {
        FormShow();
    }
    QDialog::showEvent(event);
}

// Qt reports a move after it happened: a move that snaps elsewhere is carried on there.
// Our own placements come back here with the position they were given and stay as they are;
// a window manager that puts the dialog back where it was proposed is not fought.
void TPropertyDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible() && pos() != lastPlaced_ && pos() != lastProposed_) {
        PlaceAt(pos());
    }
}

void TPropertyDialog::PlaceAt(QPoint proposed) {
    // Both remembered positions are set before move(), because the move event can arrive during
    // that call and moveEvent compares against them. Set afterwards, our own move would be taken
    // for the user's.
    lastProposed_ = proposed;
    int x = proposed.x();
    int y = proposed.y();
    // The frame is included, so it is the visible outer border that docks and not the client area.
    const QSize outer = frameGeometry().size();
    const TEdges workArea = TEdges::Of(DesktopScreen()->availableGeometry());
    SnapToEdges(x, y, outer.width(), outer.height(), workArea,
                TEdges::Of(host_.window->frameGeometry()));
    lastPlaced_ = QPoint(x, y);
    move(lastPlaced_);
}

// Beside the main window, or at the screen's left edge when that would leave the screen.
void TPropertyDialog::FormShow() {
    const QRect main = host_.window->frameGeometry();
    PlaceAt(QPoint(main.x() + main.width(), y()));
    // x() is read back after snapping. On a screen 1920 wide, the fallback applies when the dialog
    // would start right of 1900.
    if (x() > DesktopScreen()->geometry().width() - 20) {
        PlaceAt(QPoint(0, y()));
    }
    // Keeps the x settled above and brings the top level with the main window.
    PlaceAt(QPoint(x(), main.y()));
    StepAsideFromOthers();
}

// Shown where it docks, a second dialog would cover the first, as both dock at the same
// spot: it goes below the one in its way, or beside it where the work area has no room below.
void TPropertyDialog::StepAsideFromOthers() {
    const QRect workArea = DesktopScreen()->availableGeometry();
    for (const TPropertyDialog* other = DialogInTheWay(); other != nullptr;
         other = DialogInTheWay()) {
        const QRect there = other->frameGeometry();
        // QRect::bottom() is the last row inside. With another dialog ending at row 399 and a
        // height of 300, this one would fill rows 400 to 699, so the work area must reach at least
        // row 699.
        const bool roomBelow = there.bottom() + frameGeometry().height() <= workArea.bottom();
        const QPoint aside =
            roomBelow ? QPoint(x(), there.bottom() + 1) : QPoint(there.right() + 1, y());
        if (aside == pos()) {
            return;
        }
        // Moved directly and not through PlaceAt, which could snap the dialog back onto the other
        // one. Recording the target in both members keeps moveEvent from snapping it too.
        lastProposed_ = lastPlaced_ = aside;
        move(aside);
    }
}

// Hidden dialogs do not count, nor do dialogs that merely touch, since intersects() needs shared
// pixels.
const TPropertyDialog* TPropertyDialog::DialogInTheWay() const {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const auto* other = qobject_cast<const TPropertyDialog*>(window);
        if (other != nullptr && other != this && other->isVisible() &&
            other->frameGeometry().intersects(frameGeometry())) {
            return other;
        }
    }
    return nullptr;
}

void TPropertyDialog::btnEndeClick() {
    // The dialog is hidden, not destroyed. Texts typed but not applied keep their edit mark and
    // are still there when it is shown again.
    hide();
}

QLabel* TPropertyDialog::AddLabel(const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, this);
    label->move(left, top);
    label->adjustSize();
    return label;
}

TMyEdit* TPropertyDialog::AddField(const QString& name, const QRect& at, const QString& kind,
                                   const QString& text) {
    auto* field = new TMyEdit(this);
    field->setObjectName(name);
    field->setGeometry(at);
    field->SetMyFieldType(kind);
    // setText leaves the modified flag clear, so a new field counts as unedited and the first fill
    // replaces this starting text.
    field->setText(text);
    return field;
}

TUpDown* TPropertyDialog::AddSpin(const QString& name, TMyEdit* field, const QRect& at, int min,
                                  int max, int start) {
    auto* spin = new TUpDown(this);
    spin->setObjectName(name);
    spin->setGeometry(at);
    spin->SetRange(min, max);
    spin->SetPosition(start);
    spin->SetAssociate(field);
    // The spin button gets the parser that Apply uses, so both understand a typed text in the same
    // way.
    spin->SetValueReader(FieldNumber);
    return spin;
}

QCheckBox* TPropertyDialog::AddCheckBox(const QString& name, const QString& caption,
                                        const QRect& at) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setGeometry(at);
    return box;
}

QCheckBox* TPropertyDialog::AddOnOffBox(const QRect& at) {
    QCheckBox* box = AddCheckBox("cbOnOff", tr("Ein"), at);
    // Puts the caption to the left of the box.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

QPushButton* TPropertyDialog::AddButton(const QString& name, const QString& caption,
                                        const QRect& at) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(at);
    return button;
}

void TPropertyDialog::SetFocusChain(const QList<QWidget*>& order) {
    // Tab order is set pair by pair from front to back; a list with fewer than two entries changes
    // nothing.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TPropertyDialog::ConnectButtons(QPushButton* ende, QPushButton* reset, QPushButton* apply) {
    // Makes Enter in a field trigger Apply.
    apply->setDefault(true);
    connect(ende, &QPushButton::clicked, this, [this] { btnEndeClick(); });
    connect(reset, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnResetClick(); }, this); });
    connect(apply, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ApplyOrShowBadField(); }, this); });
}

void TPropertyDialog::ApplyOrShowBadField() {
    try {
        // Only TFieldError is handled here; other exceptions pass on to the RunGuarded call around
        // the click.
        btnApplyClick();
    } catch (const TFieldError& error) {
        // The message comes first, so that the focus is set after the box has closed. Selecting
        // the text lets the next key replace it.
        ReportError(error.Message(), this);
        // The button may hold the focus; the user goes on in the field.
        error.Field()->setFocus(Qt::OtherFocusReason);
        error.Field()->selectAll();
    }
}

// Joins the labels without the trailing colon: "Ambient" and "Red:" give "Ambient Red". Without a
// column label the row text alone is the name. FieldValue puts this name in front of its error
// messages.
void TPropertyDialog::NameField(TMyEdit* field, const QLabel* row, const QLabel* column) {
    QString name = row->text();
    if (column != nullptr) {
        QString head = column->text();
        if (head.endsWith(QChar(':'))) {
            head.chop(1);
        }
        name += QChar(' ') + head;
    }
    field->setAccessibleName(name);
}

void TPropertyDialog::NameColorFields(const std::array<const QLabel*, 3>& rows,
                                      const std::array<const QLabel*, 4>& columns) const {
    for (std::size_t i = 0; i < kColorFields.size(); ++i) {
        // With four columns, index 6 gives row 1 and column 2, which is the blue field of the
        // diffuse row.
        NameField(ColorField(kColorFields[i]), rows[i / columns.size()],
                  columns[i % columns.size()]);
    }
}

void TPropertyDialog::Fill(TMyEdit* field, const QString& text) {
    if (!field->isModified()) {
        field->setText(text);
    }
}

// Call this once the typed texts are stored or to be discarded: until then Fill will not touch the
// edited fields.
void TPropertyDialog::ForgetEdits() const {
    for (TMyEdit* field : findChildren<TMyEdit*>(Qt::FindDirectChildrenOnly)) {
        field->setModified(false);
    }
}

double TPropertyDialog::FieldValue(TMyEdit* field, double low, double high) {
    try {
        return GetFieldValue(field->text(), low, high);
    } catch (const TRaisedError& error) {
        // Adds the field's name to the parser's message, so a user who typed "abc" learns which
        // field is meant.
        const QString name = field->accessibleName();
        throw TFieldError(name.isEmpty() ? error.Message() : name + ": " + error.Message(), field);
    }
}

TMyEdit* TPropertyDialog::ColorField(const TColorField& color) const {
    auto* field = findChild<TMyEdit*>(QString::fromLatin1(color.name), Qt::FindDirectChildrenOnly);
    // A missing or misspelt object name stops here in builds with assertions enabled; callers use
    // the pointer without a test.
    Q_ASSERT(field != nullptr);
    return field;
}

void TPropertyDialog::ShowColors(const TLitColors& colors) const {
    for (const TColorField& color : kColorFields) {
        Fill(ColorField(color), PercentText((colors.*color.get)()));
    }
}

// Collects the values in a separate array, so that the first bad field throws before the model is
// changed. A text of 45 gives 0.45.
TColorValues TPropertyDialog::ColorValues() const {
    TColorValues values{};
    for (std::size_t i = 0; i < kColorFields.size(); ++i) {
        values[i] = float(FieldValue(ColorField(kColorFields[i]), 0, 100) / 100.0);
    }
    return values;
}

void TPropertyDialog::StoreColors(TLitColors& colors, const TColorValues& values) {
    for (std::size_t i = 0; i < kColorFields.size(); ++i) {
        (colors.*kColorFields[i].set)(values[i]);
    }
}

void TPropertyDialog::RepaintViews() const {
    // The callback is optional; calling an empty std::function would throw.
    if (host_.repaint) {
        host_.repaint();
    }
}

// Does nothing for a dialog not created yet. Showing a hidden dialog places it through showEvent,
// while one already visible keeps its position and is only raised and activated.
void ShowPropertyDialog(TPropertyDialog* dialog) {
    if (dialog == nullptr) {
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
