/*
 * Creates and destroys a view where its unique_ptr members' types are complete.
 */
#include "app/SceneView.h"

#include "model/EyeDome.h"
#include "model/ModelRenderer.h"

TSceneView::TSceneView() = default;
TSceneView::~TSceneView() = default;
