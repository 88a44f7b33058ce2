// SPDX-License-Identifier: Apache-2.0
#include "platform/core/main_thread.h"

#include "platform/core/installed.h"

#include <mutex>
#include <thread>
#include <vector>

namespace bd::main_thread {
namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
};
Installed<Queue> g_queue;  // made by the engine
const std::thread::id g_mainId = std::this_thread::get_id();
}  // namespace

EnginePart enginePart() { return g_queue.make(); }

void post(std::function<void()> task) {
  // A worker that finishes after its engine went has no one left to tell.
  if (!g_queue.get()) return;
  Queue& q = *g_queue;
  std::lock_guard lock(q.mutex);
  q.tasks.push_back(std::move(task));
}

void drain() {
  std::vector<std::function<void()>> tasks;
  {
    Queue& q = *g_queue;
    std::lock_guard lock(q.mutex);
    tasks.swap(q.tasks);
  }
  for (auto& t : tasks)
    if (t) t();
}

bool isMainThread() { return std::this_thread::get_id() == g_mainId; }

}  // namespace bd::main_thread
