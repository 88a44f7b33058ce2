// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/ad_scheduler.h"

#include "platform/core/installed.h"

#include "platform/ads/ad_overlay.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <thread>

namespace bd {
namespace {
// A task is due when the clock is within this of its time, so 60 frames of 1/60 s make 1 s.
constexpr double kEpsilon = 1e-6;
}  // namespace

// Due tasks run before the countdown moves, so an advert opened by a task gets its first tick in
// the same frame.
void AdNetworkHost::onFrame() {
  AdScheduler::get().tick();
  FullScreenAdvert::tick();
}

void AdNetworkHost::describe(TypeBuilder<AdNetworkHost>&) {}

namespace {
Installed<AdScheduler> g_scheduler;  // made by the engine
}  // namespace

AdScheduler& AdScheduler::get() { return *g_scheduler; }

EnginePart AdScheduler::enginePart() { return g_scheduler.adopt(std::unique_ptr<AdScheduler>(new AdScheduler())); }

double AdScheduler::now() { return Runtime::get().realTime() + get().m_aloneSeconds; }

// Zero or negative seconds add nothing, so this call cannot turn now() back; the tasks and the
// countdown still get their tick.
void AdScheduler::tickAlone(double seconds) {
  if (seconds > 0) m_aloneSeconds += seconds;
  tick();
  FullScreenAdvert::tick();
}

// The host is made first, as its frame is what ticks the queue. A negative delay counts as 0, and
// a task with delay 0 still waits for the next tick. Ids start at 1, so callers can keep 0 for "no
// task".
AdScheduler::TaskId AdScheduler::after(double seconds, std::function<void()> fn) {
  host();
  const TaskId id = m_next++;
  m_tasks.push_back(Task{id, now() + std::max(0.0, seconds), std::move(fn)});
  return id;
}

// Drops only a waiting task; one that tick() has already taken out still runs. An unknown id does
// nothing.
void AdScheduler::cancel(TaskId id) {
  std::erase_if(m_tasks, [id](const Task& t) { return t.id == id; });
}

// The join blocks the caller until fn returns, so fn may hold references to the caller's locals
// but must not wait for the calling thread.
void AdScheduler::deliverOnWorker(const std::function<void()>& fn) {
  std::thread worker(fn);
  worker.join();
}

SceneObject* AdScheduler::host() {
  if (SceneObject* h = m_host.get()) return h;
  if (!findTypeInfo<AdNetworkHost>()) Registry::get().add<AdNetworkHost>("AdNetworkHost");
  SceneObject* h = SceneObject::create("Advert Networks", SceneManager::get().persistentScene());
  h->addBehaviour<AdNetworkHost>();
  m_host = Ref<SceneObject>(h);
  return h;
}

void AdScheduler::tick() {
  const double t = now();
  // Take out what is due first: a task may schedule more.
  std::vector<Task> due;
  for (auto it = m_tasks.begin(); it != m_tasks.end();) {
    if (it->due <= t + kEpsilon) {
      due.push_back(std::move(*it));
      it = m_tasks.erase(it);
    } else {
      ++it;
    }
  }
  // Erasing keeps the queue in scheduling order and the sort is stable, so tasks with equal times
  // run in the order they were added.
  std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.due < b.due; });
  for (Task& task : due)
    if (task.fn) task.fn();
}

// m_next is left alone, so an id kept from before a reset cannot match a later task.
void AdScheduler::reset() {
  m_tasks.clear();
  m_host.reset();
  m_aloneSeconds = 0;
}

}  // namespace bd
