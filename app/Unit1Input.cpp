// Mouse, wheel, keys, pointer enter/leave and the timer: every event goes to both cameras,
// the left one first. Whatever changed a picture asks for a render of both views, drawn once
// the waiting input is handled; the timer renders at once.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "app/HelpWindow.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "dialogs/CameraProperties.h"
#include "dialogs/LightProperties.h"
#include "dialogs/MaterialProperties.h"
#include "platform/Cursors.h"
#include "platform/Errors.h"
#include "platform/KeyMapping.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"

namespace {

// One set of untranslated texts for the six labels whose wording depends on the axes in use. Both
// constants below fill it by position, so a field moved here without its text would put the wrong
// sentence on a label.
struct THelpTexts {
    const char* label2;
    const char* label3;
    const char* label4;
    const char* label6;
    const char* label7;
    const char* label8;
};

// QT_TRANSLATE_NOOP only marks a literal for translation and leaves it unchanged; the lookup
// happens when UpdateHelpLabels or HelpTextsOf calls tr(). The context has to stay "TForm1",
// because that is the one this class's tr() searches.
const THelpTexts kCameraAxesTexts{
    QT_TRANSLATE_NOOP("TForm1", "horizontal mit Maus rechts/links bei gedrückter linker Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "vertikal mit Maus hoch/runter bei gedrückter linker Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "Bildschirmachse mit Mausrad"),
    QT_TRANSLATE_NOOP("TForm1",
                      "horizontal mit Maus rechts/links bei gedrückter rechter Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "vertikal mit Maus hoch/runter bei gedrückter rechter Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "Bildschirmachse mit Mausrad bei gedrückter rechter Maustaste"),
};

// Shown while the left camera's CameraAxes is false. Each entry has to describe the same gesture
// as the entry at its position in kCameraAxesTexts, since HelpTextsOf pairs the two sets field by
// field.
const THelpTexts kSceneAxesTexts{
    QT_TRANSLATE_NOOP("TForm1", "lila Achse mit Maus rechts/links bei gedrückter linker Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "rote Achse mit Maus hoch/runter bei gedrückter linker Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "blaue Achse mit Mausrad"),
    QT_TRANSLATE_NOOP("TForm1",
                      "lila Achse mit Maus rechts/links bei gedrückter rechter Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "rote Achse mit Maus hoch/runter bei gedrückter rechter Maustaste"),
    QT_TRANSLATE_NOOP("TForm1", "blaue Achse mit Mausrad bei gedrückter rechter Maustaste"),
};

}  // namespace

// Both cameras, left first; a view whose start-up failed has none.
void TForm1::ForEachCamera(const std::function<void(TCamera&)>& action) {
    for (TCamera* camera : {CameraLeft, CameraRight}) {
        if (camera != nullptr) {
            action(*camera);
        }
    }
}

// Tells whether at least one camera took the event; without cameras the answer is false.
bool TForm1::AnyCamera(const std::function<bool(TCamera&)>& handler) {
    bool taken = false;
    // The handler stands left of || so that it runs for both cameras. Written as "taken ||
    // handler(camera)", a left camera answering true would keep the event from the right one, and
    // the two views would drift apart.
    ForEachCamera([&](TCamera& camera) { taken = handler(camera) || taken; });
    return taken;
}

void TForm1::FormMouseDown(QObject* sender, TMouseButton pressed, TShiftState shift, int x, int y) {
    // The measuring code gets the button as pressed, while the cameras get the one MappedButton
    // returns. FormMouseUp keeps the same split, so a press and its release are seen alike by each
    // side.
    NoteMeasurePress(sender, pressed, shift, x, y);
    const TMouseButton button = MappedButton(pressed);
    ForEachCamera([&](TCamera& camera) { camera.HandleMouseDown(button, x, y); });
    // The cursor follows the mapped button, so it matches what the cameras were told. A button
    // that maps to neither of the two leaves the cursor as it is.
    if (button == TMouseButton::mbRight) {
        SetApplicationCursor(kCursorRotate);
    } else if (button == TMouseButton::mbLeft) {
        SetApplicationCursor(kCursorMove);
    }
}

// Mirrors FormMouseDown, but the measuring code comes last: both cameras have handled the release
// before FinishMeasureClick runs.
void TForm1::FormMouseUp(QObject* sender, TMouseButton released, TShiftState, int x, int y) {
    const TMouseButton button = MappedButton(released);
    ForEachCamera([&](TCamera& camera) { camera.HandleMouseUp(button); });
    SetApplicationCursor(kCursorSelect);
    FinishMeasureClick(sender, released, x, y);
}

void TForm1::FormMouseMove(QObject* sender, TShiftState, int x, int y) {
    // While this answers true the move stops here: neither camera sees it and no render is
    // requested.
    if (HoldForMeasureClick(sender, x, y)) {
        return;
    }
    if (AnyCamera([&](TCamera& camera) { return camera.HandleMouseMove(x, y); })) {
        RequestRender();
    }
}

// The unnamed last parameter is part of the signature only; nothing is written back through it.
void TForm1::FormMouseWheel(QObject* sender, TShiftState shift, int wheelDelta, QPoint mousePos,
                            bool&) {
    // Without a model the zoom is not tried. A wheel event on the form itself passes the form as
    // sender, so the cast yields null and ZoomTowardPointer gets a null panel. Once it answers
    // true, the cameras do not get the wheel step as well.
    if (model_ != nullptr &&
        ZoomTowardPointer(qobject_cast<TPanel*>(sender), shift, wheelDelta, mousePos)) {
        return;
    }
    if (AnyCamera([&](TCamera& camera) { return camera.HandleMouseWheel(wheelDelta); })) {
        RequestRender();
    }
}

// Both panels end in the same form handlers, so a drag over either view moves both cameras. The
// sender is what still tells the views apart.
void TForm1::Panel1MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x,
                             int y) {
    FormMouseDown(sender, button, shift, x, y);
}
void TForm1::Panel1MouseMove(QObject* sender, TShiftState shift, int x, int y) {
    FormMouseMove(sender, shift, x, y);
}
void TForm1::Panel1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    FormMouseUp(sender, button, shift, x, y);
}
void TForm1::Panel2MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x,
                             int y) {
    FormMouseDown(sender, button, shift, x, y);
}
void TForm1::Panel2MouseMove(QObject* sender, TShiftState shift, int x, int y) {
    FormMouseMove(sender, shift, x, y);
}
void TForm1::Panel2MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    FormMouseUp(sender, button, shift, x, y);
}

// The cameras have first claim on a key; one that neither takes goes on to RunWindowCommand. The
// result tells whether anything used the key.
bool TForm1::FormKeyDown(QObject*, int key, TShiftState shift) {
    if (AnyCamera([&](TCamera& camera) { return camera.HandleKeyDown(key, shift); })) {
        // Runs after the cameras have handled the key, because UpdateHelpLabels reads CameraAxes
        // from the left one.
        if (key == KeyU) {
            UpdateHelpLabels();
        } else if (key == KeyI) {
            SayDirection();
        }
        RequestRender();
        return true;
    }
    return RunWindowCommand(key);
}

// Returns true when the key was used. Some cases pass on the answer of the method they call, so a
// listed key can still come back as unused. No render is requested here; that is left to the
// methods called.
bool TForm1::RunWindowCommand(int key) {
    switch (key) {
        case KeyD:
            // Starts or stops the timer without touching the AutoRotate flags, so the chosen axes
            // survive a pause.
            Timer1->isActive() ? Timer1->stop() : Timer1->start();
            return true;
        case KeyL:
            ShowPropertyDialog(FLightProperties);
            return true;
        case KeyM:
            ShowPropertyDialog(FMaterialProperties);
            return true;
        case KeyR:
            ResetCameras();
            return true;
        case KeyF:
            FrameScene();
            return true;
        case KeyS:
            SaveViews();
            return true;
        case KeyK:
            ShowPropertyDialog(FCameraProperties);
            return true;
        case KeyO:
            ChooseModel();
            return true;
        case KeyEscape:
            // ClearMeasure runs only if CancelModelOpen returned false, so one press of Escape
            // does not do both.
            return CancelModelOpen() || ClearMeasure();
        case KeyF5:
            return ReloadModel();
        case KeyF1:
        case KeyQuestion:
            ShowHelp();
            return true;
        case KeyW:
            CycleModelDisplay();
            return true;
        case KeyV:
            return CycleModelUp();
        case KeyQ:
            CycleSectionPlane();
            return true;
        case KeyX:
            // The three flags only select axes for Timer1Timer. With Timer1 stopped, changing one
            // turns nothing until KeyD starts the timer.
            AutoRotateX = !AutoRotateX;
            return true;
        case KeyY:
            AutoRotateY = !AutoRotateY;
            return true;
        case KeyZ:
            AutoRotateZ = !AutoRotateZ;
            return true;
        default:
            // RunPointCommand is asked only about keys that RunViewCommand did not take.
            return RunViewCommand(key) || RunPointCommand(key);
    }
}

// The keys of how the model is looked at.
bool TForm1::RunViewCommand(int key) {
    switch (key) {
        case KeyH:
            ToggleModelOnly();
            return true;
        case KeyB:
            CycleBackground();
            return true;
        case KeyP:
            SetHelpFolded(!helpFolded_);
            // Reads helpFolded_ after SetHelpFolded has run, so the notice names the state that
            // call left behind.
            ShowModeNotice(helpFolded_ ? tr("Hilfe eingeklappt") : tr("Hilfe ausgeklappt"));
            return true;
        default:
            return false;
    }
}

// The window is created at the first request and reused afterwards.
void TForm1::ShowHelp() {
    if (helpWindow_ == nullptr) {
        // A window of its own: its keys are not the main window's.
        helpWindow_ = new THelpWindow(this);
    }
    helpWindow_->ShowBeside(*this);
}

// The order matters: InitCameraVectors runs before the start vectors are read, and the labels are
// updated once CameraAxes is true again. ShowSide comes after the positioning, so a set startView_
// has the last word over the start position.
void TForm1::ResetCameras() {
    ForEachCamera([](TCamera& camera) { camera.CameraAxes = true; });
    InitCameraVectors();
    ForEachCamera([this](TCamera& camera) {
        camera.PositionCamera(StartEye, StartPointOfRotation, StartUp);
    });
    UpdateHelpLabels();
    if (startView_) {
        ShowSide(*startView_);
    }
    RequestRender();
}

// Both cameras, or the right one would keep a modifier the user has let go.
void TForm1::FormKeyUp(QObject*, int, TShiftState shift) {
    ForEachCamera([shift](TCamera& camera) { camera.HandleKeyUp(shift); });
}

// One tick sends one arrow-key step per enabled axis to both cameras, in the order Z, Y, X. With Z
// and X on and Y off, both get KeyPageDown, then both get KeyUp, and FormPaint follows once. It
// also paints when no axis is enabled.
void TForm1::Timer1Timer() {
    const std::pair<bool, int> turns[] = {
        {AutoRotateZ, KeyPageDown}, {AutoRotateY, KeyRight}, {AutoRotateX, KeyUp}};
    for (const auto& turn : turns) {
        if (turn.first) {
            // The turn with Shift, but no latch: the user's drags keep their meaning.
            const int key = turn.second;
            ForEachCamera([key](TCamera& camera) { camera.HandleArrowKey(key, ssShift); });
        }
    }
    FormPaint();
}

// Runs on entering the form, one of its controls or a view, so it also happens while the pointer
// wanders about inside the window.
void TForm1::WindowMouseEnter() {
    ForEachCamera([](TCamera& camera) { camera.CancelDrag(); });
    SetApplicationCursor(kCursorSelect);
    RequestRender();
}

// Unlike entering, this resets the cameras' input state and asks for no render.
void TForm1::WindowMouseLeave() {
    ForEachCamera([](TCamera& camera) { camera.ResetInputState(); });
    SetApplicationCursor(kCursorDefault);
}

void TForm1::UpdateHelpLabels() {
    // The left camera speaks for both, as both receive the same events. Without a left camera the
    // camera-axes texts are shown.
    const bool cameraAxes = CameraLeft == nullptr || CameraLeft->CameraAxes;
    const THelpTexts& texts = cameraAxes ? kCameraAxesTexts : kSceneAxesTexts;
    Label2->setText(tr(texts.label2));
    Label3->setText(tr(texts.label3));
    Label4->setText(tr(texts.label4));
    Label6->setText(tr(texts.label6));
    Label7->setText(tr(texts.label7));
    Label8->setText(tr(texts.label8));
    // Fitting comes after the new texts are set, because their lengths differ between the two
    // sets.
    for (QLabel* label : {Label2, Label3, Label4, Label6, Label7, Label8}) {
        FitLabel(label);
    }
}

// Gives both possible texts of a label that changes, so a caller can allow for either one, and the
// current text alone for any other label. The label must not be null, since an unmatched one is
// dereferenced.
QStringList TForm1::HelpTextsOf(const QLabel* label) const {
    // Each label is paired with a pointer to its field, which then picks that field from both
    // sets. Label4 leads to label4 and so to "Bildschirmachse mit Mausrad" and "blaue Achse mit
    // Mausrad", both through tr().
    const std::pair<const QLabel*, const char * THelpTexts::*> changing[] = {
        {Label2, &THelpTexts::label2}, {Label3, &THelpTexts::label3},
        {Label4, &THelpTexts::label4}, {Label6, &THelpTexts::label6},
        {Label7, &THelpTexts::label7}, {Label8, &THelpTexts::label8}};
    for (const auto& [which, text] : changing) {
        if (which == label) {
            return {tr(kCameraAxesTexts.*text), tr(kSceneAxesTexts.*text)};
        }
    }
    return {label->text()};
}

// Wiring of the window system's events to the handlers above.

void TForm1::ConnectInput() {
    // A filter on the application sees the events of all objects in its thread, including other
    // windows. That is why eventFilter checks the target before acting.
    qApp->installEventFilter(this);
    // Without tracking, Qt reports moves over the form only while a button is held.
    setMouseTracking(true);
    ConnectPanel(Panel1, &TForm1::Panel1MouseDown, &TForm1::Panel1MouseMove,
                 &TForm1::Panel1MouseUp);
    ConnectPanel(Panel2, &TForm1::Panel2MouseDown, &TForm1::Panel2MouseMove,
                 &TForm1::Panel2MouseUp);
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
}

// Both views are wired the same way apart from the three handlers passed in. The panel itself is
// handed on as the sender.
void TForm1::ConnectPanel(TPanel* panel, TButtonHandler down, TMoveHandler moved,
                          TButtonHandler up) {
    // Builds the slot for one button handler. Panel and handler are captured by value because the
    // slot outlives this call; a reference to either would dangle at the first click.
    auto button = [this, panel](TButtonHandler handler) {
        return [this, panel, handler](TMouseButton b, TShiftState shift, int x, int y) {
            RunGuarded([&] { (this->*handler)(panel, b, shift, x, y); });
        };
    };
    connect(panel, &TPanel::MouseDown, this, button(down));
    connect(panel, &TPanel::MouseUp, this, button(up));
    connect(panel, &TPanel::MouseDoubleClick, this, button(&TForm1::PanelDoubleClick));
    connect(panel, &TPanel::MouseMove, this, [this, panel, moved](TShiftState shift, int x, int y) {
        RunGuarded([&] { (this->*moved)(panel, shift, x, y); });
    });
    connect(panel, &TPanel::MouseWheel, this,
            [this, panel](TShiftState shift, int delta, QPoint at) {
                RunGuarded([&] {
                    bool handled = false;
                    FormMouseWheel(panel, shift, delta, at, handled);
                });
            });
    connect(panel, &TPanel::PointerEntered, this,
            [this] { RunGuarded([this] { WindowMouseEnter(); }); });
    connect(panel, &TPanel::PointerLeft, this,
            [this] { RunGuarded([this] { WindowMouseLeave(); }); });
}

// Keys reach the window's handlers before any of its controls. The pointer entering or leaving the
// window or a control is the window's too; the views' surfaces report their own.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends an event's delivery. Keys of this window therefore stop here, while
    // enter and leave events return false and still reach the control they were meant for.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return IsOwnTarget(watched) && DeliverKey(static_cast<QKeyEvent*>(event));
        case QEvent::Enter:
            if (IsOwnControl(watched)) {
                RunGuarded([this] { WindowMouseEnter(); });
            }
            return false;
        case QEvent::Leave:
            if (IsOwnControl(watched)) {
                RunGuarded([this] { WindowMouseLeave(); });
            }
            return false;
        default:
            return false;
    }
}

bool TForm1::IsOwnTarget(QObject* target) const {
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        // isAncestorOf holds only within the same window, so a dialog or other separate window
        // keeps its own keys even if the form is its parent.
        return widget == this || isAncestorOf(widget);
    }
    // Targets that are not widgets count as the window's own only if one of the panels recognises
    // them.
    return Panel1->IsViewTarget(target) || Panel2->IsViewTarget(target);
}

// The window and its controls, but not the panels, whose surfaces cover them.
bool TForm1::IsOwnControl(QObject* target) const {
    auto* widget = qobject_cast<QWidget*>(target);
    // Rejecting non-widgets here also drops the view targets that IsOwnTarget accepts through the
    // panels. Their enter and leave arrive by PointerEntered and PointerLeft, and would otherwise
    // be handled twice.
    if (widget == nullptr || !IsOwnTarget(widget)) {
        return false;
    }
    for (const TPanel* panel : {Panel1, Panel2}) {
        if (widget == panel || panel->isAncestorOf(widget)) {
            return false;
        }
    }
    return true;
}

// Every key of the window goes to its handlers and stops there: a control passed a key on
// to its parent would bring the same key to the handlers twice.
bool TForm1::DeliverKey(QKeyEvent* event) {
    const int key = VirtualKeyCode(event->key());
    const TShiftState shift = ShiftStateBits(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        // StandardViewKey sees the original event before the translated key goes anywhere. Unless
        // it answers true the flag stays false and FormKeyDown gets the key.
        bool standardView = false;
        RunGuarded([&] { standardView = StandardViewKey(*event); });
        if (!standardView) {
            RunGuarded([&] { FormKeyDown(this, key, shift); });
        }
    } else if (!event->isAutoRepeat()) {
        // A held key repeats its press only; the release comes once, when it is let go.
        RunGuarded([&] { FormKeyUp(this, key, shift); });
    }
    return true;
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    // A button for which MouseButtonOf has no counterpart yields no value, and the press is
    // dropped.
    if (const auto button = MouseButtonOf(event->button())) {
        // The position is relative to the form and has fractions; toPoint rounds it, so (10.6,
        // 20.4) becomes (11, 20).
        const QPoint at = event->position().toPoint();
        RunGuarded([&] {
            FormMouseDown(this, *button, ShiftStateBits(event->modifiers()), at.x(), at.y());
        });
    }
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto button = MouseButtonOf(event->button())) {
        const QPoint at = event->position().toPoint();
        RunGuarded([&] {
            FormMouseUp(this, *button, ShiftStateBits(event->modifiers()), at.x(), at.y());
        });
    }
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    RunGuarded([&] { FormMouseMove(this, ShiftStateBits(event->modifiers()), at.x(), at.y()); });
}

// Only the vertical part of the wheel angle is passed on. Qt counts it in eighths of a degree, so
// a common 15-degree notch gives 120 or -120, and a purely sideways scroll gives 0.
void TForm1::wheelEvent(QWheelEvent* event) {
    RunGuarded([&] {
        bool handled = false;
        FormMouseWheel(this, ShiftStateBits(event->modifiers()), event->angleDelta().y(),
                       event->position().toPoint(), handled);
    });
}
