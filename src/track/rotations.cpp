// SPDX-License-Identifier: Apache-2.0
// The turning props: one turn a second at `var` 1, in game time.
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "track/small_behaviours.h"

namespace bd {

namespace {

// Degrees turned this frame at `turnsPerSecond`.
float turn(float turnsPerSecond) { return 360.0f * turnsPerSecond * Time::deltaTime(); }

}  // namespace

void Rotation::onFrame() { transform().rotateLocal({0.0f, 0.0f, turn(var)}); }
void Rotation2::onFrame() { transform().rotateLocal({0.0f, turn(var), 0.0f}); }
void Rotation3::onFrame() { transform().rotateLocal({0.0f, -turn(var), 0.0f}); }
void Rotation4::onFrame() { transform().rotateLocal({0.0f, -turn(var), 0.0f}); }

void Rotation::describe(TypeBuilder<Rotation>& t) { t.field("var", &Rotation::var); }
void Rotation2::describe(TypeBuilder<Rotation2>& t) { t.field("var", &Rotation2::var); }
void Rotation3::describe(TypeBuilder<Rotation3>& t) { t.field("var", &Rotation3::var); }
void Rotation4::describe(TypeBuilder<Rotation4>& t) { t.field("var", &Rotation4::var); }

}  // namespace bd
