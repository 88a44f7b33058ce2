#pragma once
// SPDX-License-Identifier: Apache-2.0
// The clock and the delivery threads of the simulated advert networks. Loads and countdowns are
// measured in seconds of real time as the runtime counts it (whole frames in headless runs, so a
// run repeats exactly). A hidden host object that survives scene loads ticks them every frame;
// it is made the first time a network needs it.
#include "platform/core/registry.h"
#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace bd {

class EnginePart;

class SceneObject;

// Ticks the networks once a frame; lives on the hidden "Advert Networks" object.
class AdNetworkHost : public Behaviour {
 public:
  void onFrame() override;
  static void describe(TypeBuilder<AdNetworkHost>& t);
};

class AdScheduler {
 public:
  using TaskId = std::uint64_t;
  static AdScheduler& get();
  // Made by the engine before the networks and let go after them: an advert cancels its tasks as
  // it goes.
  static EnginePart enginePart();

  // Runs fn on the main thread, from the host's frame, once `seconds` of real time have passed.
  // Tasks due in the same frame run in the order they were scheduled.
  TaskId after(double seconds, std::function<void()> fn);
  void cancel(TaskId id);
  std::size_t pendingCount() const { return m_tasks.size(); }

  // Real seconds since the run started, as the runtime counts them, plus the seconds the networks
  // ran on their own while the game was held behind an advert.
  static double now();
  // A frame in which the game's own frame does not run: the networks' clock moves on by
  // `seconds`, then they tick.
  void tickAlone(double seconds);

  // Runs fn on a worker thread and waits for it: the app-open network's reports come from a
  // thread other than the main one, yet land in the same frame every run.
  static void deliverOnWorker(const std::function<void()>& fn);

  // Makes sure the host object exists and returns it.
  SceneObject* host();
  void tick();
  // Drops every pending task and forgets the host (tests).
  void reset();

 private:
  AdScheduler() = default;
  struct Task {
    TaskId id;
    double due;
    std::function<void()> fn;
  };
  std::vector<Task> m_tasks;
  TaskId m_next = 1;
  double m_aloneSeconds = 0;
  Ref<SceneObject> m_host;
};

}  // namespace bd
