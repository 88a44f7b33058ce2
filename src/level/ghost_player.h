#pragma once
// SPDX-License-Identifier: Apache-2.0
// GhostPlayer, on the gameplay canvas: plays the level's best run back as a translucent bus while
// the player drives it again. When the level is loaded it reads the ghost of the level and
// difficulty (ghost_store.h); a sound one of this build is shown as a copy of the bus the run was
// driven with, tinted and without shadows or colliders, at the pose the run had at the same moment
// of level time. The ghost waits at the start until the clock first runs and stands at its last
// place once its run is over; it is an object of the gameplay scene and goes with it. The
// setting "ShowGhost" (on by default) turns it off.
#include "platform/core/registry.h"
#include "platform/replay/ghost_track.h"

namespace bd {

class GhostPlayer : public Behaviour {
 public:
  Color tint{0.55f, 0.85f, 1.0f, 0.35f};  // multiplies the bus's own colours; alpha < 1 blends it

  bool shown() const;
  float duration() const { return m_track.duration(); }
  SceneObject* ghostBus() const { return m_ghost.get(); }

  void onFirstActive() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<GhostPlayer>& t);

 private:
  void build(const SceneObject& source);
  replay::GhostTrack m_track;
  Ref<SceneObject> m_ghost;
};

}  // namespace bd
