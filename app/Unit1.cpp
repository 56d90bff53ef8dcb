#include "app/Unit1.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPalette>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/StartupTrace.h"
#include "camera/Camera.h"
#include "dialogs/CameraProperties.h"
#include "lighting/MyLight.h"
#include "lighting/MyMaterial.h"
#include "model/EyeDome.h"
#include "model/ModelLevels.h"
#include "model/ModelLoader.h"
#include "model/ModelRenderer.h"
#include "platform/Cursors.h"
#include "platform/Errors.h"
#include "platform/Panel.h"
#include "platform/RadioGroup.h"
#include "platform/WindowFont.h"
#include "scene/MyFont.h"
#include "scene/MySkyBox.h"

namespace {

const char* const kPanelCaption =
    QT_TRANSLATE_NOOP("TForm1", "bewegen Sie die Maus auf das Panel...");

const char* const kSkyBoxName = "S";

QString WithErrorCode(const QString& text) {
    return text + QString::number(GetLastError());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(QStringList{QString()}, parent) {}

TForm1::TForm1(const QStringList& skyBoxFolders, QWidget* parent)
    : QWidget(parent), skyBoxFolders_(skyBoxFolders) {
    if (skyBoxFolders_.isEmpty()) {
        skyBoxFolders_ << QString();
    }
    setWindowTitle("twincam");
    setFont(WindowFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    CreateControls();
    ConnectInput();
    CreateModelLoader();
    setMinimumSize(MinimumClientSize());
    resize(kClientWidth, kClientHeight);
    move(0, 0);
    RunGuarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::CreateControls() {
    Panel1 = new TPanel(tr(kPanelCaption), this);
    anchors_.Add(Panel1, {0, 0, 330, 465}, akLeft | akTop | akBottom);
    Panel2 = new TPanel(tr(kPanelCaption), this);
    anchors_.Add(Panel2, {330, 0, 331, 465}, akTop | akRight | akBottom);
    ConnectSurface(Panel1);
    ConnectSurface(Panel2);

    RGLightBeforeRotation =
        new TRadioGroup(tr("Licht vor/nach Drehung"), {tr("vor"), tr("nach")}, 2, this);
    RGLightBeforeRotation->SetItemIndex(0);
    anchors_.Add(RGLightBeforeRotation, {0, 472, 329, 33}, akLeft | akBottom);

    const int leftBottom = akLeft | akBottom;
    const int rightBottom = akRight | akBottom;
    Label9 = AddLabel(tr("Tasten:"), {2, 507, 37, 13}, leftBottom);
    Label10 = AddLabel(tr("A/a: Szene ausrichten"), {42, 507, 106, 13}, leftBottom);
    Label19 = AddLabel(tr("Shift: Drehen mit Taste"), {154, 507, 111, 13}, leftBottom);
    Label11 = AddLabel(tr("Pfeiltasten/PgUp/PgDn: Drehpunkt verschieben"), {278, 507, 227, 13},
                       leftBottom);
    Label17 = AddLabel(tr("X/Y/Z: Achsendrehung ein/aus"), {512, 507, 146, 13}, leftBottom);
    Label12 = AddLabel(tr("0: Drehpunkt initialisieren"), {42, 523, 121, 13}, leftBottom);
    Label14 = AddLabel(tr("I/i: Richtung umschalten"), {174, 523, 116, 13}, leftBottom);
    Label15 = AddLabel(tr("U/u: Achsen umschalten"), {304, 523, 116, 13}, leftBottom);
    Label16 = AddLabel(tr("D/d: Drehung ein/aus"), {433, 523, 103, 13}, leftBottom);
    Label13 = AddLabel(tr("R/r: Reset"), {544, 523, 50, 13}, leftBottom);
    Label29 = AddLabel(tr("F1/?: Hilfe"), {600, 523, 55, 13}, leftBottom);
    Label1 = AddLabel(tr("Bewegen (beschleunigen mit ALT/Strg):"), {2, 539, 165, 13}, leftBottom);
    Label2 = AddLabel(tr("horizontal mit Maus rechts/links bei gedrückter linker Maustaste"),
                      {10, 555, 302, 13}, leftBottom);
    Label3 = AddLabel(tr("vertikal mit Maus hoch/runter bei gedrückter linker Maustaste"),
                      {10, 571, 293, 13}, leftBottom);
    Label4 = AddLabel(tr("Bildschirmachse mit Mausrad"), {10, 587, 135, 13}, leftBottom);
    Label5 = AddLabel(tr("Drehen (beschleunigen mit ALT/Strg):"), {326, 539, 156, 13}, rightBottom);
    Label6 = AddLabel(tr("horizontal mit Maus rechts/links bei gedrückter rechter Maustaste"),
                      {334, 555, 312, 13}, rightBottom);
    Label7 = AddLabel(tr("vertikal mit Maus hoch/runter bei gedrückter rechter Maustaste"),
                      {334, 571, 303, 13}, rightBottom);
    Label8 = AddLabel(tr("Bildschirmachse mit Mausrad bei gedrückter rechter Maustaste"),
                      {334, 587, 298, 13}, rightBottom);
    Label20 = AddLabel(tr("Doppelklick: Drehpunkt auf das Gezeigte setzen"), {334, 474, 230, 13},
                       rightBottom);
    Label21 = AddLabel(tr("F/f: einpassen"), {334, 490, 70, 13}, rightBottom);
    Label22 = AddLabel(tr("S/s: Bild speichern"), {425, 490, 95, 13}, rightBottom);
    Label23 = AddLabel(tr("K/k: Kamera"), {560, 490, 60, 13}, rightBottom);
    // The model's keys, one row below the others, each right after the one before.
    int left = 42;
    for (auto [label, text] :
         {std::pair{&Label24, tr("O: Modell öffnen")},
          std::pair{&Label25, tr("Esc: Laden abbrechen")}, std::pair{&Label26, tr("F5: neu laden")},
          std::pair{&Label27, tr("W: Darstellung")}, std::pair{&Label28, tr("V: Oben-Achse")},
          std::pair{&Label18, tr("L/M: Licht/Material")}}) {
        const int width = fontMetrics().horizontalAdvance(text) + 1;
        *label = AddLabel(text, {left, 603, width, 13}, leftBottom);
        left += width + 10;
    }
    InfoLine = new QLabel(this);
    anchors_.Add(InfoLine, {2, 619, kClientWidth - 4, 13}, akLeft | akRight | akBottom);
    InfoLine->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer1->start();

    idleWork_ = new QTimer(this);
    idleWork_->setInterval(0);
    connect(idleWork_, &QTimer::timeout, this, [this] {
        if (!RunDeferredSlice()) {
            idleWork_->stop();
        }
    });
}

QLabel* TForm1::AddLabel(const QString& text, QRect designed, int anchors) {
    auto* label = new QLabel(text, this);
    anchors_.Add(label, designed, anchors);
    FitLabel(label);
    return label;
}

std::vector<QLabel*> TForm1::HelpLabels() const {
    return {Label1,  Label2,  Label3,  Label4,  Label5,  Label6,  Label7,  Label8,
            Label9,  Label10, Label11, Label12, Label13, Label14, Label15, Label16,
            Label17, Label18, Label19, Label20, Label21, Label22, Label23, Label24,
            Label25, Label26, Label27, Label28, Label29};
}

QSize TForm1::MinimumClientSize() const {
    struct TLabelExtent {
        const QWidget* label;
        int longest;  // the widest of its texts
    };
    std::vector<TLabelExtent> extents;
    if (helpFolded_) {
        // What stays below the views: the radio group alone.
        extents.push_back({RGLightBeforeRotation, RGLightBeforeRotation->width() - 1});
    } else {
        for (const QLabel* label : HelpLabels()) {
            int longest = 0;
            for (const QString& text : HelpTextsOf(label)) {
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(text));
            }
            extents.push_back({label, longest});
        }
    }
    const auto fits = [&](QSize client) {
        std::vector<QRect> texts;
        for (const TLabelExtent& extent : extents) {
            const QRect place = anchors_.PlaceOf(extent.label, client);
            // One pixel more, as the labels are sized.
            const QRect text(place.topLeft(), QSize(extent.longest + 1, place.height()));
            if (!QRect(QPoint(0, 0), client).contains(text)) {
                return false;
            }
            texts.push_back(text);
        }
        for (const QRect& a : texts) {
            for (const QRect& b : texts) {
                if (&a != &b && a.intersects(b)) {
                    return false;
                }
            }
        }
        return anchors_.PlaceOf(Panel1, client).height() >= 1;
    };
    // The layout only spreads out as the window grows: the first size that fits is the least.
    const int widest = 4 * kClientWidth;
    int height = 1;
    while (height < 4 * kClientHeight && !fits({widest, height})) {
        ++height;
    }
    int width = 1;
    while (width < widest && !fits({width, height})) {
        ++width;
    }
    return {width, height};
}

// Labels size themselves to their text: the designed widths suit Tahoma, and a wider
// substitute font must not cut the last letters off.
void TForm1::FitLabel(QLabel* label) {
    anchors_.GrowWidth(label, label->fontMetrics().horizontalAdvance(label->text()) + 1, size());
}

void TForm1::ConnectSurface(TPanel* panel) {
    // A surface's first expose shows its view; until then frames are not swapped to it. Both
    // views' exposes come together when the window shows: one render draws them.
    connect(panel, &TPanel::Exposed, this, [this] { RequestRender(); });
}

void TForm1::InitCameraVectors() {
    StartEye = startPlacement_.eye;
    StartPointOfRotation = startPlacement_.pointOfRotation;
    StartUp = startPlacement_.up;
}

void TForm1::FormCreate() {
    MarkStartup("form-create");
    ZNear = 0.1;
    ZFar = 1024.0;
    FovY = 45.0;
    InitCameraVectors();
    // Both views show the same pictures: decoded once, on worker threads, while the contexts
    // are made.
    skyBoxPictures_ = std::make_shared<TSkyBoxPictures>(skyBoxFolders_.first(), kSkyBoxName);
    if (!InitOpenGL()) {
        Raise(WithErrorCode("InitOpenGL failed "));
    }
    MarkStartup("init-opengl");
    CreateContext(Panel1, DCLeft, RCLeft, "");
    MarkStartup("context-left");
    CreateSkyBox(SkyBoxLeft);
    MarkStartup("skybox-left");
    CreateCamera(CameraLeft, CameraRefLeft);
    CreateFont(FontLeft, DCLeft, {1, 0, 0, 1}, "Times New Roman");
    MarkStartup("font-left");
    CreateContext(Panel2, DCRight, RCRight, "(2) ");
    MarkStartup("context-right");
    CreateSkyBox(SkyBoxRight);
    skyBoxPictures_.reset();  // the sky boxes keep them until their textures are complete
    MarkStartup("skybox-right");
    CreateCamera(CameraRight, CameraRefRight);
    CameraRight->SpeedFactor = RightSpeedFactor;  // the left camera keeps its 1.0
    CreateFont(FontRight, DCRight, {0, 0, 1, 1}, "Lucida Handwriting Kursiv");
    MarkStartup("font-right");
    RegisterApplicationCursor(kCursorMove, "MOVE");
    RegisterApplicationCursor(kCursorRotate, "ROTATE");
    RegisterApplicationCursor(kCursorSelect, "SELECT");
    SetApplicationCursor(kCursorSelect);
    UpdateHelpLabels();
    CreateQuadric();
    CreateLights();
    CreateMaterials();
    AutoRotateX = false;
    AutoRotateY = true;
    AutoRotateZ = false;
    MarkStartup("form-created");
}

void TForm1::CreateLights() {
    LightLeft = new TMyLight(this);
    LightRight = new TMyLight(this);
    LightRefLeft = &LightLeft;
    LightRefRight = &LightRight;
    SetLightDefaults(LightRefLeft);
    LightLeft->SetCutoff(90.0);
    LightLeft->SetSpotLight(true);
    SetLightDefaults(LightRefRight);
}

void TForm1::CreateMaterials() {
    MaterialLeft = new TMyMaterial(this);
    MaterialRight = new TMyMaterial(this);
    MaterialRefLeft = &MaterialLeft;
    MaterialRefRight = &MaterialRight;
    SetMaterialDefaults(MaterialRefLeft);
    SetMaterialDefaults(MaterialRefRight);
}

void TForm1::SetLightDefaults(TMyLight** light) {
    if (light == nullptr || *light == nullptr) {
        return;  // start-up stopped before the light was made
    }
    TMyLight& l = **light;
    l.SetEnabled(true);
    l.SetWhich(1);
    l.SetCutoff(180);
    l.SetShade(shSmooth);
    l.SetPosition(true);
    l.SetDirection(true);
    l.SetSpotLight(false);
    l.SetAmbientRed(1.0f);
    l.SetAmbientGreen(1.0f);
    l.SetAmbientBlue(1.0f);
    l.SetAmbientAlpha(1.0f);
    l.SetDiffuseRed(1.0f);
    l.SetDiffuseGreen(1.0f);
    l.SetDiffuseBlue(1.0f);
    l.SetDiffuseAlpha(1.0f);
    l.SetSpecularRed(1.0f);
    l.SetSpecularGreen(1.0f);
    l.SetSpecularBlue(1.0f);
    l.SetSpecularAlpha(1.0f);
    l.SetSpotDirectX(-100);
    l.SetSpotDirectY(0);
    l.SetSpotDirectZ(0);
    l.SetLightPlaceX(70);
    l.SetLightPlaceY(100);
    l.SetLightPlaceZ(-50);
    l.SetLightPlaceW(1);
}

void TForm1::SetMaterialDefaults(TMyMaterial** material) {
    if (material == nullptr || *material == nullptr) {
        return;  // start-up stopped before the material was made
    }
    TMyMaterial& m = **material;
    m.SetEnabled(true);
    m.SetsFace(faFrontAndBack);
    m.SetdFace(faFrontAndBack);
    m.SetaFace(faFrontAndBack);
    m.SetmShine(1.0f);
    m.SetAmbientRed(1.0f);
    m.SetAmbientGreen(1.0f);
    m.SetAmbientBlue(1.0f);
    m.SetAmbientAlpha(1.0f);
    m.SetDiffuseRed(1.0f);
    m.SetDiffuseGreen(1.0f);
    m.SetDiffuseBlue(1.0f);
    m.SetDiffuseAlpha(1.0f);
    m.SetSpecularRed(1.0f);
    m.SetSpecularGreen(1.0f);
    m.SetSpecularBlue(1.0f);
    m.SetSpecularAlpha(1.0f);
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

// Needs the view's context current: the textures and the list belong to it. The first view
// chooses the folder; the second takes the same one.
void TForm1::CreateSkyBox(TSkyBox*& skyBox) {
    if (skyBoxChosen_) {
        skyBox = NewSkyBox(SkyBoxFolder);
    } else {
        ChooseSkyBox(skyBox);
    }
}

TSkyBox* TForm1::NewSkyBox(const QString& folder) {
    auto* skyBox = new TSkyBox;
    skyBox->BaseName = kSkyBoxName;  // the face files are S-BK.jpg ...
    skyBox->Folder = folder;
    skyBox->Enabled = true;
    if (!skyBoxPictures_ || skyBoxPictures_->Folder() != folder) {
        skyBoxPictures_ = std::make_shared<TSkyBoxPictures>(folder, kSkyBoxName);
    }
    // The first frame needs the base levels alone; the rest comes after it.
    skyBox->LoadBaseLevels(skyBoxPictures_);
    return skyBox;
}

void TForm1::ChooseSkyBox(TSkyBox*& skyBox) {
    skyBoxChosen_ = true;
    QStringList problems;
    // Places that hold some of a set: passing them over silently would hide a damaged set.
    QStringList spoiled;
    for (const QString& folder : skyBoxFolders_) {
        delete std::exchange(skyBox, nullptr);
        skyBox = NewSkyBox(folder);
        if (skyBox->Ready && skyBox->DamagedFaces.isEmpty()) {
            SkyBoxFolder = folder;
            if (!spoiled.isEmpty()) {
                SkyBoxReport =
                    tr("Sky Box aus %1 genommen: keine brauchbare in %2")
                        .arg(QDir::toNativeSeparators(folder), spoiled.join(tr(" oder ")));
            }
            return;
        }
        const QString problem = QString("%1 (%2)").arg(
            QDir::toNativeSeparators(QDir(folder.isEmpty() ? "." : folder).absolutePath()),
            SkyBoxFaults(folder, *skyBox));
        problems << problem;
        if (!skyBox->DamagedFaces.isEmpty() ||
            (!skyBox->MissingFaces.isEmpty() && skyBox->MissingFaces.size() < TSkyBox::FaceCount)) {
            spoiled << problem;
        }
    }
    // Nothing usable anywhere: the first place is drawn from, as if it were the only one.
    SkyBoxFolder = skyBoxFolders_.first();
    if (skyBoxFolders_.size() > 1) {
        delete std::exchange(skyBox, nullptr);
        skyBox = NewSkyBox(SkyBoxFolder);
    }
    SkyBoxReport = tr("keine brauchbare Sky Box in %1").arg(problems.join(tr(" oder ")));
}

// What keeps the folder's sky box from being used.
QString TForm1::SkyBoxFaults(const QString& folder, const TSkyBox& skyBox) {
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        return QFileInfo::exists(folder) ? tr("kein Ordner") : tr("Ordner fehlt");
    }
    QStringList faults;
    if (!skyBox.MissingFaces.isEmpty()) {
        faults << tr("fehlt: %1").arg(skyBox.MissingFaces.join(", "));
    }
    if (!skyBox.DamagedFaces.isEmpty()) {
        faults << tr("nicht lesbar: %1").arg(skyBox.DamagedFaces.join(", "));
    }
    return faults.join("; ");
}

// One quadric serves both views' axis cylinders.
void TForm1::CreateQuadric() {
    Quadric = gluNewQuadric();
    gluQuadricNormals(Quadric, GLU_SMOOTH);
    gluQuadricOrientation(Quadric, GLU_OUTSIDE);
}

// The view's labels, built in its context, which is current.
void TForm1::CreateFont(TMyFont*& font, TDeviceContext dc, const TColor4& color,
                        const QString& face) {
    font = new TMyFont(this);
    font->SetDefaults();
    font->SetEnabled(true);
    font->SetColor(color);
    if (!AnyFontInstalled()) {
        // Nothing to build the labels from, and a box saying so would show empty squares.
        if (!noFontSaid_) {
            noFontSaid_ = true;
            SayOnStandardError(
                tr("keine Schrift installiert: die Achsen bleiben ohne Beschriftung"));
        }
        return;
    }
    // The labels' glyphs now, the others after the first frame.
    font->BuildFont(face, dc, LabelCharacters().constData());
}

bool TForm1::DeferredWorkPending() const {
    for (const TSkyBox* skyBox : {SkyBoxLeft, SkyBoxRight}) {
        if (skyBox != nullptr && skyBox->MipmapsPending()) {
            return true;
        }
    }
    for (const TMyFont* font : {FontLeft, FontRight}) {
        if (font != nullptr && font->GlyphsPending()) {
            return true;
        }
    }
    return EyeDomeWarmUpPending();
}

// Each view's eye-dome shader code, made while nothing else is done: made when a cloud is
// opened, it would hold up the window beside the importer.
bool TForm1::EyeDomeWarmUpPending() const {
    const std::array<const TSceneView*, 2> views{&ViewLeft, &ViewRight};
    return std::any_of(views.begin(), views.end(), [](const TSceneView* view) {
        return view->rc != nullptr && view->eyeDome == nullptr && !view->partialFrame;
    });
}

void TForm1::FinishDeferredWork() {
    while (RunDeferredSlice()) {
    }
    idleWork_->stop();
}

// One face's mipmap levels or one glyph, in the context of the view it belongs to. False when
// nothing is left.
bool TForm1::RunDeferredSlice() {
    const struct {
        TDeviceContext dc;
        TRenderingContext rc;
        TSkyBox* skyBox;
        TMyFont* font;
    } views[] = {{DCLeft, RCLeft, SkyBoxLeft, FontLeft},
                 {DCRight, RCRight, SkyBoxRight, FontRight}};
    for (const auto& view : views) {
        const bool mipmaps = view.skyBox != nullptr && view.skyBox->MipmapsPending();
        const bool glyphs = view.font != nullptr && view.font->GlyphsPending();
        if ((!mipmaps && !glyphs) || view.rc == nullptr) {
            continue;
        }
        if (!MakeCurrent(view.dc, view.rc)) {
            return false;  // the view's surface is gone: nothing more can be built
        }
        if (mipmaps) {
            view.skyBox->BuildPendingMipmaps();
        } else {
            view.font->BuildPendingGlyph();
        }
        return true;
    }
    return EyeDomeWarmUpPending() && WarmUpNextEyeDome();
}

void TForm1::MakeCurrentIfBuilt(TDeviceContext dc, TRenderingContext rc) {
    if (rc != nullptr) {
        MakeCurrent(dc, rc);
    }
}

void TForm1::FormDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    idleWork_->stop();
    modelLoader_->Cancel();
    if (modelWork_ != nullptr) {
        modelWork_->stop();
        modelRest_->stop();
        partialWork_->stop();
    }
    DropHandOver();
    levelMaker_.reset();
    FreeModelBuffers();
    // Each field is emptied before its camera goes, so nothing can reach a freed one.
    delete std::exchange(CameraLeft, nullptr);
    delete std::exchange(CameraRight, nullptr);
    if (Quadric != nullptr) {
        gluDeleteQuadric(std::exchange(Quadric, nullptr));
    }
    // A view's font lists and sky box textures belong to its own context: free them there.
    MakeCurrentIfBuilt(DCLeft, RCLeft);
    delete std::exchange(FontLeft, nullptr);
    ViewLeft.eyeDome.reset();
    MakeCurrentIfBuilt(DCRight, RCRight);
    delete std::exchange(FontRight, nullptr);
    ViewRight.eyeDome.reset();
    MakeCurrentIfBuilt(DCLeft, RCLeft);
    delete std::exchange(SkyBoxLeft, nullptr);
    MakeCurrentIfBuilt(DCRight, RCRight);
    delete std::exchange(SkyBoxRight, nullptr);
    FreeLightsAndMaterials();
    MakeCurrent(DCLeft, nullptr);
    DeleteContext(RCLeft);
    RCLeft = nullptr;
    MakeCurrent(DCRight, nullptr);
    DeleteContext(RCRight);
    RCRight = nullptr;
}

void TForm1::FreeLightsAndMaterials() {
    delete std::exchange(LightLeft, nullptr);
    delete std::exchange(MaterialLeft, nullptr);
    delete std::exchange(LightRight, nullptr);
    delete std::exchange(MaterialRight, nullptr);
}

void TForm1::LayoutPanels() {
    const int width = PanelWidthFor(frameGeometry().width());
    Panel1->setGeometry(Panel1->x(), Panel1->y(), width, Panel1->height());
    Panel2->setGeometry(width + 1, Panel2->y(), width, Panel2->height());
}

void TForm1::FormResize() {
    LayoutPanels();
    if (loadProgress_->isVisible()) {
        PlaceLoadProgress();
    }
    if (notice_->isVisible()) {
        PlaceNotice();
    }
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

void TForm1::paintEvent(QPaintEvent* event) {
    // A control repainting itself (the load's progress bar animates) leaves the views alone.
    if (!event->region().intersects(Panel1->geometry()) &&
        !event->region().intersects(Panel2->geometry())) {
        return;
    }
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
