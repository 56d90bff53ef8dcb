#include "app/Unit1.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <utility>

#include "camera/Camera.h"
#include "platform/Cursors.h"
#include "platform/Errors.h"
#include "platform/GLSurface.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"

namespace {

const char* const kPanelCaption = "bewegen Sie die Maus auf das Panel...";

QString WithErrorCode(const QString& text) {
    return text + QString::number(GetLastError());
}

QFont WindowFont() {
    QFont font;
    // Liberation Sans comes closest to Tahoma's widths, so the labels' texts fit their sizes.
    font.setFamilies({"Tahoma", "Liberation Sans", "DejaVu Sans"});
    font.setPixelSize(11);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form1");
    setFont(WindowFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    CreateControls();
    ConnectInput();
    resize(kClientWidth, kClientHeight);
    move(0, 0);
    RunGuarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::CreateControls() {
    Panel1 = new TPanel(kPanelCaption, this);
    anchors_.Add(Panel1, {0, 0, 330, 465}, akLeft | akTop | akBottom);
    Panel2 = new TPanel(kPanelCaption, this);
    anchors_.Add(Panel2, {330, 0, 331, 465}, akTop | akRight | akBottom);
    ConnectSurface(Panel1);
    ConnectSurface(Panel2);

    RGLightBeforeRotation = new TRadioGroup("Licht vor/nach Drehung", {"vor", "nach"}, 2, this);
    RGLightBeforeRotation->SetItemIndex(0);
    anchors_.Add(RGLightBeforeRotation, {0, 472, 329, 33}, akLeft | akBottom);

    const int leftBottom = akLeft | akBottom;
    const int rightBottom = akRight | akBottom;
    Label9 = AddLabel("Tasten:", {2, 507, 37, 13}, leftBottom);
    Label10 = AddLabel("A/a: Szene ausrichten", {42, 507, 106, 13}, leftBottom);
    Label19 = AddLabel("Shift: Drehen mit Taste", {154, 507, 111, 13}, leftBottom);
    Label11 =
        AddLabel("Pfeiltasten/PgUp/PgDn: Drehpunkt verschieben", {278, 507, 227, 13}, leftBottom);
    Label17 = AddLabel("X/Y/Z: Achsendrehung ein/aus", {512, 507, 146, 13}, leftBottom);
    Label12 = AddLabel("0: Drehpunkt initialisieren", {42, 523, 121, 13}, leftBottom);
    Label14 = AddLabel("I/i: Richtung umschalten", {174, 523, 116, 13}, leftBottom);
    Label15 = AddLabel("U/u: Achsen umschalten", {304, 523, 116, 13}, leftBottom);
    Label16 = AddLabel("D/d: Drehung ein/aus", {433, 523, 103, 13}, leftBottom);
    Label13 = AddLabel("R/r: Reset", {544, 523, 50, 13}, leftBottom);
    Label18 = AddLabel("L/M:...", {600, 523, 33, 13}, leftBottom);
    Label1 = AddLabel("Bewegen (beschleunigen mit ALT):", {2, 539, 165, 13}, leftBottom);
    Label2 = AddLabel("horizontal mit Maus rechts/links bei gedrückter linker Maustaste",
                      {10, 555, 302, 13}, leftBottom);
    Label3 = AddLabel("vertikal mit Maus hoch/runter bei gedrückter linker Maustaste",
                      {10, 571, 293, 13}, leftBottom);
    Label4 = AddLabel("Bildschirmachse mit Mausrad", {10, 587, 135, 13}, leftBottom);
    Label5 = AddLabel("Drehen (beschleunigen mit ALT):", {326, 539, 156, 13}, rightBottom);
    Label6 = AddLabel("horizontal mit Maus rechts/links bei gedrückter rechter Maustaste",
                      {334, 555, 312, 13}, rightBottom);
    Label7 = AddLabel("vertikal mit Maus hoch/runter bei gedrückter rechter Maustaste",
                      {334, 571, 303, 13}, rightBottom);
    Label8 = AddLabel("Bildschirmachse mit Mausrad bei gedrückter rechter Maustaste",
                      {334, 587, 298, 13}, rightBottom);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer1->start();
}

QLabel* TForm1::AddLabel(const char* text, QRect designed, int anchors) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    anchors_.Add(label, designed, anchors);
    return label;
}

void TForm1::ConnectSurface(TPanel* panel) {
    // A surface's first expose draws it; before that its view is skipped.
    connect(panel->Surface(), &GLSurface::Exposed, this,
            [this] { RunGuarded([this] { FormPaint(); }); });
}

void TForm1::InitCameraVectors() {
    StartEye = MakeVector(0, 30, -60);
    StartPointOfRotation = MakeVector(0, 0, 0);
    StartUp = MakeVector(0, 1, 0);
}

void TForm1::FormCreate() {
    ZNear = 0.1;
    ZFar = 1024.0;
    FovY = 45.0;
    InitCameraVectors();
    if (!InitOpenGL()) {
        Raise(WithErrorCode("InitOpenGL failed "));
    }
    CreateContext(Panel1, DCLeft, RCLeft, "");
    CreateCamera(CameraLeft, CameraRefLeft);
    CreateContext(Panel2, DCRight, RCRight, "(2) ");
    CreateCamera(CameraRight, CameraRefRight);
    CameraRight->SpeedFactor = RightSpeedFactor;  // the left camera keeps its 1.0
    RegisterApplicationCursor(1, "MOVE");
    RegisterApplicationCursor(2, "ROTATE");
    RegisterApplicationCursor(3, "SELECT");
    SetApplicationCursor(3);
    UpdateHelpLabels();
    CreateQuadric();
    AutoRotateX = false;
    AutoRotateY = true;
    AutoRotateZ = false;
}

// Makes a view's context and leaves it current: the view's objects are built in it.
void TForm1::CreateContext(TPanel* panel, TDeviceContext& dc, TRenderingContext& rc,
                           const QString& suffix) {
    dc = panel->DeviceContext();
    rc = CreateRenderingContext(dc);
    if (rc == nullptr) {
        Raise(WithErrorCode("CreateRenderingContext failed " + suffix));
    }
    ActivateRenderingContext(dc, rc);
    if (!MakeCurrent(dc, rc)) {
        Raise(WithErrorCode("wglMakeCurrent failed " + suffix));
    }
}

// Needs the view's context current: placing composes matrices on its stack.
void TForm1::CreateCamera(TCamera*& camera, TCamera**& cameraRef) {
    camera = new TCamera;
    cameraRef = &camera;
    camera->Valid = true;
    camera->AlignScene();
    camera->PositionCamera(StartEye, StartPointOfRotation, StartUp);
    camera->CameraAxes = true;
}

// One quadric serves both views' axis cylinders.
void TForm1::CreateQuadric() {
    Quadric = gluNewQuadric();
    gluQuadricNormals(Quadric, GLU_SMOOTH);
    gluQuadricOrientation(Quadric, GLU_OUTSIDE);
}

void TForm1::FormDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    // Each field is emptied before its camera goes, so nothing can reach a freed one.
    delete std::exchange(CameraLeft, nullptr);
    delete std::exchange(CameraRight, nullptr);
    if (Quadric != nullptr) {
        gluDeleteQuadric(std::exchange(Quadric, nullptr));
    }
    MakeCurrent(DCLeft, nullptr);
    DeleteContext(RCLeft);
    RCLeft = nullptr;
    MakeCurrent(DCRight, nullptr);
    DeleteContext(RCRight);
    RCRight = nullptr;
}

void TForm1::LayoutPanels() {
    const int width = PanelWidthFor(frameGeometry().width());
    Panel1->setGeometry(Panel1->x(), Panel1->y(), width, Panel1->height());
    Panel2->setGeometry(width + 1, Panel2->y(), width, Panel2->height());
}

void TForm1::FormResize() {
    LayoutPanels();
    AspectLeft = double(Panel1->ClientWidth()) / double(Panel1->ClientHeight());
    AspectRight = double(Panel2->ClientWidth()) / double(Panel2->ClientHeight());
    SetupProjection(DCLeft, RCLeft, AspectLeft, Panel1);
    SetupProjection(DCRight, RCRight, AspectRight, Panel2);
    FormPaint();
}

void TForm1::SetupProjection(TDeviceContext dc, TRenderingContext rc, double aspect,
                             TPanel* panel) {
    if (rc == nullptr) {
        return;  // the view was never built
    }
    if (!MakeCurrent(dc, rc)) {
        Raise(WithErrorCode("wglMakeCurrent failed (Projection) "));
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const QSize viewport = panel->PixelSize();
    glViewport(0, 0, viewport.width(), viewport.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FovY, aspect, ZNear, ZFar);
}

void TForm1::FormPaint() {
    RenderView(DCLeft, RCLeft, CameraRefLeft);
    RenderView(DCRight, RCRight, CameraRefRight);
}

void TForm1::RenderView(TDeviceContext dc, TRenderingContext rc, TCamera** cameraRef) {
    // Also covers a view whose start-up failed before its camera was made.
    const TCamera* camera = cameraRef != nullptr ? *cameraRef : nullptr;
    if (camera == nullptr || !camera->Valid) {
        return;
    }
    if (!MakeCurrent(dc, rc)) {
        Raise(WithErrorCode("wglMakeCurrent failed (Render)"));
    }
    // OpenGL clamps the 130 to 1: full green.
    glClearColor(0, 130, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->ApplyView();
    DrawScene(cameraRef);
    glFlush();
    glFinish();
    SwapBuffers(dc);
    LastGLError = glGetError();
    if (LastGLError != GL_NO_ERROR) {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(LastGLError));
        Raise(QString("Error in Render") + QChar(13) + QString::fromLatin1(text ? text : ""));
    }
}

void TForm1::paintEvent(QPaintEvent*) {
    RunGuarded([this] { FormPaint(); });
}

void TForm1::resizeEvent(QResizeEvent*) {
    anchors_.Apply(size());
    RunGuarded([this] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    // The main window's close ends the program, open dialogs or not.
    QCoreApplication::quit();
}
