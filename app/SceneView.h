#pragma once

#include <QSize>

#include <memory>
#include <optional>
#include <vector>

#include "camera/Util.h"
#include "platform/GLPlatform.h"

class TCamera;
class TEyeDome;
class TModelRenderer;
class TMyFont;
class TMyLight;
class TMyMaterial;
class TPanel;
class TSkyBox;

// The depth a view's last complete frame left, with the projection it was drawn with: what a
// double click or the wheel reads while a frame at rest is still being drawn in parts.
struct TKeptDepth {
    QSize size;
    std::vector<float> depth;  // bottom row first, as OpenGL reads it
    TMatrix4 projection{};
};

// What one view owns: its surface and context, camera, light, material, sky box, font, its
// share of the model, and the frame it draws.
struct TSceneView {
    TSceneView();
    TSceneView(const TSceneView&) = delete;
    TSceneView& operator=(const TSceneView&) = delete;
    ~TSceneView();

    TPanel* panel = nullptr;
    TDeviceContext dc = nullptr;
    TRenderingContext rc = nullptr;
    TCamera* camera = nullptr;
    TCamera** cameraRef = nullptr;
    TMyFont* font = nullptr;
    TSkyBox* skyBox = nullptr;
    TMyLight* light = nullptr;
    TMyMaterial* material = nullptr;
    TMyLight** lightRef = nullptr;
    TMyMaterial** materialRef = nullptr;
    double aspect = 0.0;

    // The model as this view draws it (null without one), and the one on its way in.
    std::unique_ptr<TModelRenderer> model;
    std::unique_ptr<TModelRenderer> handOver;

    // A frame at rest being drawn in parts into the back buffer; it shows once complete.
    bool partialFrame = false;
    double partialFrameMs = 0.0;
    std::optional<TKeptDepth> keptDepth;
    // Made once a cloud without normals shows.
    std::unique_ptr<TEyeDome> eyeDome;
};
