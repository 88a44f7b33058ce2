// SPDX-License-Identifier: Apache-2.0
#include "platform/core/main_thread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace bd::main_thread {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
const std::thread::id g_mainId = std::this_thread::get_id();
}  // namespace

void post(std::function<void()> task) {
  std::lock_guard lock(g_mutex);
  g_tasks.push_back(std::move(task));
}

void drain() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(g_mutex);
    tasks.swap(g_tasks);
  }
  for (auto& t : tasks)
    if (t) t();
}

bool isMainThread() { return std::this_thread::get_id() == g_mainId; }

}  // namespace bd::main_thread
