#pragma once
// SPDX-License-Identifier: Apache-2.0
// The drawing backend of the game: the window and its OpenGL context, the renderer with its named
// looks, meshes made by code, generated textures and skies, UI drawing in the 1280x720 reference
// layout and screenshots. It knows nothing of scene objects: each frame the runtime hands it a
// plain list of what to draw (camera and light, meshes with materials, a sky, UI rects and texts).
#include "platform/render/camera_math.h"
#include "platform/render/generated_art.h"
#include "platform/render/image.h"
#include "platform/render/letterbox.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_library.h"
#include "platform/render/ui_geometry.h"
#include "platform/render/window.h"
