#pragma once

#include <QWidget>

#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/CameraPlacement.h"
#include "app/Measure.h"
#include "app/SceneView.h"
#include "app/SectionPlane.h"
#include "app/ViewModes.h"
#include "camera/Camera.h"
#include "camera/Util.h"
#include "model/Model.h"
#include "model/PointColours.h"
#include "platform/Anchors.h"
#include "platform/GLPlatform.h"

class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QTimer;
struct GLUquadric;
class TMyLight;
class TMyMaterial;
class TMyFont;
class TPanel;
class TRadioGroup;
class TSkyBox;
class TSkyBoxPictures;
class QProgressBar;
class TLevelMaker;
class TModelRenderer;
struct TModelArrays;
class TModelLoader;
class TModelWatch;
class THelpWindow;
struct TModelView;

// Half the edge of the scene's wire cube.
constexpr double CubeHalfSize = 10.0;
// The right camera's speed factor: exactly this decimal, not pi / 10.
constexpr double RightSpeedFactor = 0.31415926535;

// The main window: two OpenGL views side by side over the help texts.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    // Both views take their sky box from the first of these folders that holds a complete,
    // readable one; an empty name is the working directory.
    explicit TForm1(const QStringList& skyBoxFolders, QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void FormPaint();

    void InitCameraVectors();
    void DrawScene(TSkyBox* skyBox, TCamera** cameraRef, TMyFont* font);
    // The scene up to the model, and after it.
    void DrawSceneBeforeModel(TSkyBox* skyBox, TCamera** cameraRef);
    void DrawSceneAfterModel(TMyFont* font, TCamera** cameraRef);
    // The labels of the axes through the point of rotation (or, with object, of the axes
    // through the object's point) in the chosen language, as the font's byte codes.
    static std::array<QByteArray, 3> AxisLabels(bool object);

    // Input: every event goes to both cameras, left first.
    void FormMouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(QObject* sender, TShiftState shift, int x, int y);
    void FormMouseWheel(QObject* sender, TShiftState shift, int wheelDelta, QPoint mousePos,
                        bool& handled);
    // True when a camera or the window acted on the key.
    bool FormKeyDown(QObject* sender, int key, TShiftState shift);
    void FormKeyUp(QObject* sender, int key, TShiftState shift);
    // With a model open the wheel zooms toward what is under the pointer (or, over the sky, the
    // point of rotation). False when it is not a zoom: a roll with the right button held.
    bool ZoomTowardPointer(TPanel* panel, TShiftState shift, int wheelDelta, QPoint at);
    void Panel1MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Panel1MouseMove(QObject* sender, TShiftState shift, int x, int y);
    void Panel1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Panel2MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Panel2MouseMove(QObject* sender, TShiftState shift, int x, int y);
    void Panel2MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void Timer1Timer();
    void WindowMouseEnter();
    void WindowMouseLeave();
    void UpdateHelpLabels();
    // Every text a help label can show: those naming the axes change with U.
    QStringList HelpTextsOf(const QLabel* label) const;
    std::vector<QLabel*> HelpLabels() const;
    // The smallest client area at which no help label, whatever it shows, runs into its
    // neighbour or out of the window, and each view keeps a row of pixels.
    QSize MinimumClientSize() const;
    void SetupProjection(TDeviceContext dc, TRenderingContext rc, double aspect, TPanel* panel);
    void RenderView(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox, TCamera** cameraRef,
                    TMyFont* font, TMyLight* light, TMyMaterial* material);
    void ApplyLighting(TMyLight* light, TMyMaterial* material);
    void SetLightDefaults(TMyLight** light);
    void SetMaterialDefaults(TMyMaterial** material);

    // Both cameras start from this placement, and R puts them back there.
    void UseStartPlacement(const TCameraPlacement& placement);
    // Places both cameras by look-at, as at start.
    void PlaceCameras(const TCameraPlacement& placement);

    // A double click of the left button in a view moves the point of rotation of both cameras
    // to the scene point drawn under the pointer; the picture stays as it is.
    void PanelDoubleClick(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // The scene point drawn at (x, y) of a panel (its own coordinates), from the view's depth
    // buffer; nothing where only the sky or the background is.
    std::optional<TVector3> ScenePointAt(TPanel* panel, int x, int y);
    // True when something was drawn there and both cameras now turn about it.
    bool PickPointOfRotation(TPanel* panel, int x, int y);

    // Both cameras keep their direction and look at the sphere's centre from where the sphere
    // just fits their view; the centre becomes the point of rotation.
    void FrameSphere(const TVector3& centre, double radius);
    // Key F: frames the wire cube.
    void FrameScene();

    // Key S: draws a frame and saves both views of it side by side as a PNG in the user's
    // pictures folder (else the working directory). The file written, or empty.
    QString SaveViews();
    // Draws a frame and returns both views of it side by side, as they show on screen.
    QImage CaptureViews();
    // Where SaveViews writes.
    static QString PicturesFolder();

    // Opens a model file: it is read in a child process while both views go on drawing, and
    // shows in both views in one frame when ready; it replaces the model shown. A failure says
    // why (standard error and a box) and leaves the views as they were.
    void OpenModel(const QString& path);
    // Dropped files: the first opens; that the others do not is said.
    void OpenDroppedFiles(const QStringList& paths);
    // Takes over an open started before the window was built (the file named at start-up reads
    // while the window builds itself); the form's own loader makes way for it.
    void TakeModelOpen(std::unique_ptr<TModelLoader> loader);
    // Esc: ends an open that is still reading. False when none was.
    bool CancelModelOpen();
    // Key O: asks for a file in a dialog that lists the readable types.
    void ChooseModel();
    bool ModelLoading() const;
    // F5, and the file of the model shown changed on disk: reads it again; the cameras stay.
    // False when no model is shown.
    bool ReloadModel();
    TModelWatch* ModelWatcher() const { return modelWatch_; }
    bool ModelShown() const { return model_ != nullptr; }
    QString ModelPath() const { return modelPath_; }
    // The model keeps the coordinates of its file instead of filling the wire cube.
    void KeepModelUnits(bool keep);
    // --verbose: a failed open's line on standard error ends with the import library's own
    // words, for a bug report; otherwise the user reads only ours.
    void SayImportDetails(bool say) { sayImportDetails_ = say; }
    // The info line's text: the file, its triangles, vertices, meshes, textures and size in its
    // own units; empty without a model.
    QString InfoText() const;
    // F1 and ?: the window that lists every key and mouse action.
    void ShowHelp();
    THelpWindow* HelpWindow() const { return helpWindow_; }
    // Key W: the model shaded, shaded with its triangles' edges, or its edges alone, in both
    // views.
    void CycleModelDisplay();
    TModelDisplay ModelDisplay() const { return modelOptions_.display; }
    // The axis shown up in models opened from now on, and in the one shown; 0: each file's own
    // (glTF's, or what the file's metadata says), else +Y.
    void SetModelUp(TUpAxis up);
    // Key V: the open model's next axis up, in the order +Y, +Z, -Y, -Z, +X, -X. False without a
    // model.
    bool CycleModelUp();
    TUpAxis ModelUp() const { return modelOptions_.up; }
    // Keys C, E, + and -, for point clouds; with a mesh open they say so. False without a model.
    bool RunPointCommand(int key);
    // Key C: the next colouring the clouds' data allow (their colours, intensity, height,
    // classes).
    void CyclePointColouring();
    TPointColouring PointColouring() const { return pointColouring_; }
    // The colours of a new colouring are being made; the views show the ones before meanwhile.
    bool PointColoursPending() const { return colourMaker_ != nullptr; }
    // Key E: eye-dome lighting of points without normals, on at start.
    void SetEyeDomeLighting(bool on);
    bool EyeDomeLighting() const { return eyeDomeOn_; }
    // Keys + and -: the points' size in pixels, 1 to 16.
    void ChangePointSize(int step);
    float PointSize() const { return modelOptions_.pointSize; }
    // The planes a view clips at: the specified ones without a model, else fitted around the
    // model, the scene and the camera.
    std::pair<double, double> ClipPlanes(const TCamera& camera) const;
    // The near plane of a camera within the model's bounds: the specified one, scaled as the
    // model is to the fitted size (the specified one without a model). The wheel stops short of it.
    double NearPlaneWithin() const;
    // Loads a view's projection: with the specified planes, or with `fitted` ones.
    void UseClipPlanes(TCamera** cameraRef, bool fitted);
    // For tests: the loader that runs the import.
    TModelLoader* ModelLoader() const { return modelLoader_; }
    // While the camera moves, a large model is drawn at a coarser level, so that a frame of both
    // views fits this budget; at rest, whole. Off (`--output`), every frame draws it whole.
    void SetModelFrameBudget(double milliseconds);
    void UseModelLevels(bool use) { useLevels_ = use; }
    // A picture taken with contexts that may draw on any thread draws the two views' models at
    // the same time (the default); else one view after the other, as on screen.
    void DrawViewsAtOnce(bool atOnce) { viewsAtOnce_ = atOnce; }
    // How long the camera must rest before the full model replaces the level (150 ms).
    void SetModelRestDelay(int milliseconds);
    // Both views with the full model at once, whatever it costs (a pick; a frame at rest
    // without parts).
    void DrawWholeFrame();
    // A frame at rest is being drawn in parts, in some view, and shows once complete.
    bool PartialFramePending() const;
    // How long one part of such a frame draws before the event loop turns again (16 ms); 0
    // draws the least part.
    void SetPartialFrameTime(int milliseconds) { partialFrameMs_ = milliseconds; }
    // A view's model renderer, null without a model: 0 the left view, 1 the right one.
    const TModelRenderer* ModelRenderer(int view) const;
    QProgressBar* LoadProgress() const { return loadProgress_; }
    // Says `text` (one line) once on standard error and shows it for a few seconds just below the
    // views, not in a box: for what the user should know but need not answer. Lines said while
    // one still shows are added below it.
    void ShowNotice(const QString& text);
    // For about two seconds, in place of any notice shown, and not on standard error.
    void ShowModeNotice(const QString& text);
    // For tests: the line below the views, hidden when nothing is to be said.
    QLabel* Notice() const { return notice_; }

    // Key H, --model-only: while a model shows, the scene's own objects (cube, axes, cross,
    // labels) are not drawn. Without a model H says so and hides nothing.
    void SetModelOnly(bool only);
    bool ModelOnly() const { return modelOnly_; }
    void ToggleModelOnly();
    // The scene's own objects are left out of the frames now.
    bool SceneHidden() const { return modelOnly_ && model_ != nullptr; }
    // Key B, --background: the sky box, a plain colour or a gradient; B goes round sky, plain,
    // gradient.
    void SetBackground(const TBackground& background);
    TBackground Background() const { return background_; }
    void CycleBackground();
    // Key P: the help texts folded away (the light mode's radio group stays); the views take
    // their room.
    void SetHelpFolded(bool folded);
    bool HelpFolded() const { return helpFolded_; }
    // --mouse: which button turns and which moves.
    void SetMouseMapping(TMouseMapping mapping);
    TMouseMapping MouseMapping() const { return mouseMapping_; }
    // What outlives the program, and whether each change of it is written to the settings file
    // (the window of `--output` and of the tests leave it alone).
    TViewSettings ViewSettings() const;
    void UseViewSettings(const TViewSettings& settings);
    void RememberViewSettings(bool remember) { rememberSettings_ = remember; }
    // Keys 1, 3, 7 (Ctrl: the opposite side): both cameras look at the framed model (else the
    // cube) from that side, in the frame the model is drawn in.
    void ShowSide(TViewSide side);
    // --view: the side shown once a model is in, and what R returns to.
    void SetStartView(std::optional<TViewSide> side);
    // Key 5, --ortho: an orthographic projection, as large as the perspective one shows the
    // point of rotation; the sky box stays in perspective.
    void SetOrthographic(bool orthographic);
    bool Orthographic() const { return orthographic_; }
    // The standard views' keys and 5, from the key event itself: Ctrl and the keypad are
    // folded away by the key mapping. True when the key was one of them.
    bool StandardViewKey(const QKeyEvent& event);
    // Shift+click: the scene point drawn at (x, y) of a panel becomes the measure's next point;
    // two make a measure, a third starts a new one. True when something was drawn there; without
    // a model nothing is measured.
    bool PickMeasurePoint(TPanel* panel, int x, int y);
    // Esc: false when no measure was shown.
    bool ClearMeasure();
    const TMeasure& Measure() const { return measure_; }
    // Where the shown model's file coordinates show in the scene (as it is turned now).
    TModelPlacement ShownModelPlacement() const;
    // Key Q: the plane that cuts the model open, in turn; without a model a notice says that
    // there is nothing to cut.
    void CycleSectionPlane();
    TSectionMode SectionMode() const { return sectionMode_; }

    // Controls.
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TRadioGroup* RGLightBeforeRotation = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    // The double click, F, S and K, beside the radio group.
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    // O, Esc, F5, W, V in a row of their own with L/M; F1 where L/M was.
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label29 = nullptr;
    // What is open: the file, its counts and its size; hidden without a model.
    QLabel* InfoLine = nullptr;
    QTimer* Timer1 = nullptr;

    // What each view owns; the fields below name parts of them.
    TSceneView ViewLeft;
    TSceneView ViewRight;

    // Fields.
    TCamera*& CameraLeft = ViewLeft.camera;
    TCamera*& CameraRight = ViewRight.camera;
    TCamera**& CameraRefLeft = ViewLeft.cameraRef;
    TCamera**& CameraRefRight = ViewRight.cameraRef;
    TVector3 StartEye{};
    TVector3 StartPointOfRotation{};
    TVector3 StartUp{};
    TMyFont*& FontLeft = ViewLeft.font;
    TMyFont*& FontRight = ViewRight.font;
    TRenderingContext& RCLeft = ViewLeft.rc;
    TDeviceContext& DCLeft = ViewLeft.dc;
    TRenderingContext& RCRight = ViewRight.rc;
    TDeviceContext& DCRight = ViewRight.dc;
    double ZNear = 0.0;
    double ZFar = 0.0;
    double FovY = 0.0;
    double& AspectLeft = ViewLeft.aspect;
    double& AspectRight = ViewRight.aspect;
    TSkyBox*& SkyBoxLeft = ViewLeft.skyBox;
    TSkyBox*& SkyBoxRight = ViewRight.skyBox;
    std::uint32_t LastGLError = 0;
    GLUquadric* Quadric = nullptr;
    bool AutoRotateX = false;
    bool AutoRotateY = false;
    bool AutoRotateZ = false;
    TMyLight*& LightLeft = ViewLeft.light;
    TMyLight*& LightRight = ViewRight.light;
    TMyMaterial*& MaterialLeft = ViewLeft.material;
    TMyMaterial*& MaterialRight = ViewRight.material;
    TMyLight**& LightRefLeft = ViewLeft.lightRef;
    TMyLight**& LightRefRight = ViewRight.lightRef;
    TMyMaterial**& MaterialRefLeft = ViewLeft.materialRef;
    TMyMaterial**& MaterialRefRight = ViewRight.materialRef;

    // The folder the views' sky boxes come from, and what was wrong with every folder tried
    // when none held a usable sky box, or with the places passed over that held part of one
    // (empty when the first place served).
    QString SkyBoxFolder;
    QString SkyBoxReport;

    // The client size the window is designed for.
    static constexpr int kClientWidth = 662;
    static constexpr int kClientHeight = 636;

    // Panel1's width for a window of this outer width; Panel2 starts one pixel right of it.
    static int PanelWidthFor(int outerWidth) { return outerWidth / 2; }

    // Paints that drew both views onto surfaces on screen.
    std::uint64_t FramesShown() const { return framesShown_; }

    // What an input handler does instead of rendering at once: both views are drawn when the
    // input that waits has been handled, one render for a burst of events.
    void RequestRender();
    // A requested render has not been drawn yet.
    bool RenderPending() const { return skippedFrames_ > 0; }

    // What start-up leaves for after the first frame (the sky boxes' mipmap levels, the glyphs
    // no label uses): done a slice at a time while the event loop is idle, from the first
    // frame on screen on.
    bool DeferredWorkPending() const;
    // Does the rest at once.
    void FinishDeferredWork();
    // The characters of every label the scene draws: their glyphs are built before the first
    // frame.
    static QByteArray LabelCharacters();

  signals:
    // An open ended: shown, or failed with the reason the box gave.
    void ModelOpened(const QString& path);
    void ModelFailed(const QString& path, const QString& reason);

  protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The shown model's arrays (the left view's), null without one.
    const TModelArrays* ShownArrays() const;
    // Starts making the colours of pointColouring_ for the shown model and axis up; the views
    // change to them once they are made (PointColoursMade).
    void UpdatePointColours();
    void PointColoursMade();
    // A colour maker whose done call is handed back to the window's thread.
    std::unique_ptr<TPointColourMaker> StartPointColours(std::shared_ptr<const TModelArrays> arrays,
                                                         TPointColouring colouring, TUpAxis up);
    // The colouring and axis up a model takes once it shows: a reloaded one keeps the user's.
    TPointColouring ColouringOnShow(const TModelArrays& arrays, bool reloaded) const;
    TUpAxis UpOnShow(const TModelView& model, bool reloaded) const;
    // The first colouring of a newly opened model; a reloaded one keeps its own where it can.
    // `made`: the colours made while the model was handed over, taken where they still fit.
    void ChoosePointColouring(bool reloaded, std::unique_ptr<TPointColourMaker> made);
    bool ShowsUnlitPoints() const { return eyeDomeOn_ && unlitPoints_ && ShownArrays() != nullptr; }
    void WarmUpEyeDome(const QString& path);
    // One view's at a time; true when one was made.
    bool WarmUpNextEyeDome();
    bool EyeDomeWarmUpPending() const;
    TSceneView& ViewOfCamera(TCamera** cameraRef);
    void CreateControls();
    QLabel* AddLabel(const QString& text, QRect designed, int anchors);
    void FitLabel(QLabel* label);
    void CreateContext(TPanel* panel, TDeviceContext& dc, TRenderingContext& rc,
                       const QString& suffix);
    void CreateCamera(TCamera*& camera, TCamera**& cameraRef);
    void CreateSkyBox(TSkyBox*& skyBox);
    TSkyBox* NewSkyBox(const QString& folder);
    void ChooseSkyBox(TSkyBox*& skyBox);
    static QString SkyBoxFaults(const QString& folder, const TSkyBox& skyBox);
    void CreateFont(TMyFont*& font, TDeviceContext dc, const TColor4& color, const QString& face);
    void MakeCurrentIfBuilt(TDeviceContext dc, TRenderingContext rc);
    void CreateQuadric();
    void LayoutPanels();
    void CreateLights();
    void CreateMaterials();
    void FreeLightsAndMaterials();
    void ConnectSurface(TPanel* panel);

    using TButtonHandler = void (TForm1::*)(QObject*, TMouseButton, TShiftState, int, int);
    using TMoveHandler = void (TForm1::*)(QObject*, TShiftState, int, int);
    void ConnectInput();
    void ConnectPanel(TPanel* panel, TButtonHandler down, TMoveHandler moved, TButtonHandler up);
    void ForEachCamera(const std::function<void(TCamera&)>& action);
    bool AnyCamera(const std::function<bool(TCamera&)>& handler);
    bool RunWindowCommand(int key);
    bool RunViewCommand(int key);
    void ResetCameras();
    bool IsOwnTarget(QObject* target) const;
    bool IsOwnControl(QObject* target) const;
    bool DeliverKey(QKeyEvent* event);

    // The camera placements and the light mode of one frame, as far as they decide where that
    // frame leaves the lights: in mode "nach" the next frame is lit by them.
    struct TViewPose {
        bool valid = false;
        TMatrix4 matrix{};
        TVector3 pointOfRotation{};
    };
    struct TFramePose {
        TViewPose left;
        TViewPose right;
        int lightMode = -1;
    };
    TFramePose CurrentPose() const;
    void PlaceLightsAs(const TFramePose& pose);
    void PlaceLightAs(TSceneView& target, const TViewPose& view, int mode);
    bool Hidden() const;
    void RenderRequested();
    void CaptureBackBuffer(TDeviceContext dc);
    bool RunDeferredSlice();
    void CreateModelLoader();
    void ConnectModelLoader();
    void ShowModel(std::shared_ptr<const TModelView> model, const QString& path);
    std::vector<std::shared_ptr<const TModelArrays>> CloudLevels(
        const std::shared_ptr<const TModelArrays>& arrays) const;
    void ReportModelFailure(const QString& path, const QString& reason);
    void PlaceNotice();
    void ShowInNoticeLine(const QString& text);
    void FreeModelBuffers();
    void DrawModel(TCamera** cameraRef);
    TModelRenderer* RendererOf(TCamera** cameraRef) const;
    bool ModelLevelShown() const;
    void HandOverSlice();
    void FinishHandOver();
    void DropHandOver();
    bool HandOverReady() const;
    void RenderViewTimed(TSceneView& view);
    void RenderViewsAtOnce();
    bool BeginFrame(TDeviceContext dc, TRenderingContext rc, TSkyBox* skyBox, TCamera** cameraRef,
                    TMyLight* light, TMyMaterial* material);
    void EndFrame(TDeviceContext dc, TCamera** cameraRef, TMyFont* font, TMyLight* light,
                  TMyMaterial* material);
    void StartPartialFrames();
    bool BeginPartialFrame(TSceneView& view);
    void PartialFrameSlice();
    void ContinuePartialFrame(TSceneView& view);
    void AbandonPartialFrame(TSceneView& view);
    static void KeepDepth(TSceneView& view);
    std::array<TSceneView*, 2> Views() { return {&ViewLeft, &ViewRight}; }
    std::array<const TSceneView*, 2> Views() const { return {&ViewLeft, &ViewRight}; }
    // The shown model's bounds as the views draw it (turned up), none without a model.
    std::optional<TModelBounds> ShownModelBounds() const;
    void UpdateTitle();
    void UpdateInfoLine();
    void NoteMeasurePress(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    bool HoldForMeasureClick(QObject* sender, int x, int y);
    void FinishMeasureClick(QObject* sender, TMouseButton button, int x, int y);
    void DrawMeasureIn(TMyFont* font, TCamera** cameraRef);
    // The section plane both views cut the model with, from the left camera.
    std::optional<TPlane> SectionPlane() const;
    void PlaceLoadProgress();
    void SettingsChanged();
    void LayoutHelp();
    TMouseButton MappedButton(TMouseButton button) const;
    void ClearColour() const;
    void DrawBackground(TSkyBox* skyBox, TCamera** cameraRef);
    void SayDirection();
    void LoadProjection(TCamera** cameraRef, bool fitted);
    double OrthographicDepth(const TCamera& camera) const;

    TAnchorLayout anchors_{QSize(kClientWidth, kClientHeight)};
    bool destroyed_ = false;
    QStringList skyBoxFolders_;
    // The sky box pictures while start-up makes the views' textures from them.
    std::shared_ptr<TSkyBoxPictures> skyBoxPictures_;
    bool skyBoxChosen_ = false;
    bool noFontSaid_ = false;
    std::uint64_t framesShown_ = 0;
    // Frames the one-render-per-event order would have drawn since the last render, with the
    // poses of the last two of them.
    int skippedFrames_ = 0;
    TFramePose lastPose_;
    TFramePose poseBeforeLast_;
    bool renderPosted_ = false;
    bool drawingRequested_ = false;
    TCameraPlacement startPlacement_ = StartPlacement();
    // While set, RenderView keeps each view's back buffer before showing it.
    bool capturing_ = false;
    QImage capturedLeft_;
    QImage capturedRight_;
    // Runs the deferred work when nothing else waits.
    QTimer* idleWork_ = nullptr;
    TModelLoader* modelLoader_ = nullptr;
    std::shared_ptr<const TModelView> model_;
    QString modelPath_;
    // An opened model on its way into the views (each view's part in its `handOver`), a slice
    // at a time; the model shown stays until it is in.
    struct THandOver {
        std::shared_ptr<const TModelView> model;
        QString path;
        // A cloud's first colours, made meanwhile: it shows once they are in.
        std::unique_ptr<TPointColourMaker> colours;
    };
    std::unique_ptr<THandOver> handOver_;
    // Makes the levels of the newest model, handed over or shown.
    std::unique_ptr<TLevelMaker> levelMaker_;
    QTimer* modelWork_ = nullptr;
    // Once the camera rests, the full model instead of a level, drawn in parts.
    QTimer* modelRest_ = nullptr;
    QTimer* partialWork_ = nullptr;
    // The next frame draws the full model at once (a pick).
    bool wholeFrame_ = false;
    int partialFrameMs_ = 16;
    double frameBudgetMs_ = 33.0;
    bool useLevels_ = true;
    bool viewsAtOnce_ = true;
    // The frame now drawn is one while the camera moves.
    bool modelMoving_ = false;
    // How both views draw the model.
    TModelDrawOptions modelOptions_;
    TUpAxis upChoice_ = 0;
    TPointColouring pointColouring_ = TPointColouring::Own;
    // Makes the colours of the latest colouring asked for; null once they show.
    std::unique_ptr<TPointColourMaker> colourMaker_;
    // The shown model holds points without normals, which eye-dome lighting shades.
    bool unlitPoints_ = false;
    bool eyeDomeOn_ = true;
    bool sayImportDetails_ = false;
    QProgressBar* loadProgress_ = nullptr;
    TModelWatch* modelWatch_ = nullptr;
    THelpWindow* helpWindow_ = nullptr;
    // Shows the progress bar for opens that take longer than a moment.
    QTimer* progressDelay_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer* noticeEnd_ = nullptr;
    bool modelOnly_ = false;
    TBackground background_;
    bool helpFolded_ = false;
    TMouseMapping mouseMapping_ = TMouseMapping::Twincam;
    bool rememberSettings_ = false;
    bool orthographic_ = false;
    std::optional<TViewSide> startView_;
    TMeasure measure_;
    TShiftClick shiftClick_;
    TSectionMode sectionMode_ = TSectionMode::Off;
};
