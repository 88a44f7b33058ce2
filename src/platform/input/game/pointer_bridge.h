#pragma once
// SPDX-License-Identifier: Apache-2.0
// Hands the frame's pointers to the UI model: a press goes down where it began, a drag moves,
// a release comes up where the pointer is (so a button clicks only when released inside it).
// Each pointer keeps its own id, so a held pedal and a steering button work together.
#include <glm/vec2.hpp>

#include <vector>

#include "platform/input/game/input_frame.h"

namespace bd {

class PointerBridge {
 public:
  void forward(const InputFrame& frame);
  // Lets go of every pointer the UI holds, outside every control (nothing clicks).
  void releaseAll();
  bool tracking(int pointer) const;

 private:
  struct Tracked {
    int id;
    glm::vec2 last;
  };
  std::vector<Tracked> m_down;
};

}  // namespace bd
