#pragma once
// SPDX-License-Identifier: Apache-2.0
// The engine: the one owner of the platform's process-wide objects, above every platform library
// and below the game. It makes them in this order and destroys them in the reverse one:
//   log → main-thread queue → type registry → asset shelves → device facts → settings store →
//   runtime → scenes → physics → render settings, models, art cache, frames shown → UI → audio →
//   input frame, key bindings, driving settings, rumble → vehicle controls, autopilot, path link →
//   build identity → web client → services address, services app, remote configuration, push,
//   crash uploads →
//   advert settings, advert scheduler, mediation network, app-open network, full-screen advert →
//   the saving watch → the parts of the layers above (the game's, in the order given).
// Before anything goes, the scenes are shut down while every object they may call is still there.
// Each X::get() returns the object installed here (platform/core/installed.h). restart() lets
// every object go and makes them new, as a fresh process would have them: a test's reset is that
// one call. Nothing outlives its engine, nothing leaks on purpose.
//
// Every program makes one engine before anything else: the game's App owns it, the tests' and the
// benchmarks' mains and the fuzz targets make theirs. An engine made while another runs (a test's
// App) stands in for it until it goes, then the outer one's objects are back as they were.
//
// What stays outside, on purpose: what a signal handler reads (the crash reporter's buffers, the
// low-memory flag), which must be there at any moment, and constant tables.
#include "platform/core/installed.h"

#include <functional>
#include <vector>

namespace bd {

class Engine {
 public:
  // Makes the part of one layer above the platform (or runs its wiring and returns an empty part).
  using PartMaker = std::function<EnginePart()>;

  explicit Engine(std::vector<PartMaker> above = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Everything let go and made anew, the layers above included.
  void restart();

  // The engine running now (the innermost one); stops the program when there is none.
  static Engine& current();

 private:
  void make();
  void letGo();
  std::vector<PartMaker> m_above;
  std::vector<EnginePart> m_parts;
  Engine* m_outer = nullptr;
};

}  // namespace bd
