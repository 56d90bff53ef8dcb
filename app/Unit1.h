#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "camera/Util.h"
#include "platform/Anchors.h"
#include "platform/GLPlatform.h"

class QLabel;
class QTimer;
class TPanel;
class TRadioGroup;

// Half the edge of the scene's wire cube.
constexpr double CubeHalfSize = 10.0;
// The right camera's speed factor: exactly this decimal, not pi / 10.
constexpr double RightSpeedFactor = 0.31415926535;

// The main window: two OpenGL views side by side over the help texts.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void FormPaint();

    void InitCameraVectors();
    void SetupProjection(TDeviceContext dc, TRenderingContext rc, double aspect, TPanel* panel);
    void RenderView(TDeviceContext dc, TRenderingContext rc);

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
    QTimer* Timer1 = nullptr;

    // Fields.
    TVector3 StartEye{};
    TVector3 StartPointOfRotation{};
    TVector3 StartUp{};
    TRenderingContext RCLeft = nullptr;
    TDeviceContext DCLeft = nullptr;
    TRenderingContext RCRight = nullptr;
    TDeviceContext DCRight = nullptr;
    double ZNear = 0.0;
    double ZFar = 0.0;
    double FovY = 0.0;
    double AspectLeft = 0.0;
    double AspectRight = 0.0;
    std::uint32_t LastGLError = 0;

    // The client size the window is designed for.
    static constexpr int kClientWidth = 662;
    static constexpr int kClientHeight = 604;

    // Panel1's width for a window of this outer width; Panel2 starts one pixel right of it.
    static int PanelWidthFor(int outerWidth) { return outerWidth / 2; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    QLabel* AddLabel(const char* text, QRect designed, int anchors);
    void CreateView(TPanel* panel, TDeviceContext& dc, TRenderingContext& rc,
                    const QString& suffix);
    void LayoutPanels();
    void ConnectSurface(TPanel* panel);

    TAnchorLayout anchors_{QSize(kClientWidth, kClientHeight)};
    bool destroyed_ = false;
};
