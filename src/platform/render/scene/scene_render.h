#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's scenes on screen: each frame the render model (meshes, materials, the camera, the
// light, the sky) and the UI model (canvases of images, texts, blurs) are read into a plain frame
// description and drawn with the Renderer; a session holds the window, renderer and scene renderer
// together, and screenshots write the drawn frame as a PNG.
//
// Include the UI model's header and this one in different source files: the renderer's layout
// header and the UI model's header each define the reference size and a fill method of their own.
#include "platform/render/scene/render_session.h"
#include "platform/render/scene/scene_frame.h"
#include "platform/render/scene/scene_mapping.h"
#include "platform/render/scene/scene_renderer.h"
#include "platform/render/scene/texture_cache.h"
