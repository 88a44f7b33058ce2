#pragma once
// SPDX-License-Identifier: Apache-2.0
// The road builder: level tracks written as lists of pieces (straights, curves, ramps with their
// jumps, gaps, lifts, and markers for checkpoints, props, zones, barrier runs and the parking bay)
// that lay out a centre line and build, when the level is first shown, their own surface, kerbs,
// barriers, colliders, pillars, ground, scenery and the autopilot's route.
#include "platform/road/generated_collider.h"
#include "platform/road/mesh_parts.h"
#include "platform/road/road_builder.h"
#include "platform/road/road_mesh.h"
#include "platform/road/road_plan.h"
#include "platform/road/road_route.h"
#include "platform/road/road_scenery.h"
