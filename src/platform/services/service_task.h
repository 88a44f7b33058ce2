#pragma once
// SPDX-License-Identifier: Apache-2.0
// The task a platform service hands back for an asynchronous operation. It completes on the main
// thread (services post their completion there), as completed, faulted or cancelled, and then runs
// the continuations attached with then(), in order. A routine may also co_await waitFor(task).
#include "platform/core/routine.h"

#include <functional>
#include <memory>
#include <vector>

namespace bd {

class ServiceTask : public AsyncOperation, public std::enable_shared_from_this<ServiceTask> {
 public:
  enum class Outcome { Running, Completed, Faulted, Cancelled };

  Outcome outcome() const { return m_outcome; }
  bool isCompleted() const { return m_outcome == Outcome::Completed; }
  bool isFaulted() const { return m_outcome == Outcome::Faulted; }
  bool isCanceled() const { return m_outcome == Outcome::Cancelled; }
  int result = 0;  // a status the operation reports (the dependency check's), 0 otherwise

  // Runs `next` when this task ends, whatever its outcome (at once if it already has); the
  // returned task completes after `next` has run.
  std::shared_ptr<ServiceTask> then(std::function<void(ServiceTask&)> next) {
    auto follow = std::make_shared<ServiceTask>();
    auto step = [next = std::move(next), follow](ServiceTask& done) {
      if (next) next(done);
      follow->finish(Outcome::Completed);
    };
    if (isDone) step(*this);
    else m_next.push_back(std::move(step));
    return follow;
  }

  // Main thread only.
  void finish(Outcome outcome, int status = 0) {
    if (isDone) return;
    m_outcome = outcome;
    result = status;
    progress = 1.0f;
    isDone = true;
    auto next = std::move(m_next);
    m_next.clear();
    for (auto& n : next) n(*this);
  }

  static std::shared_ptr<ServiceTask> finished(Outcome outcome, int status = 0) {
    auto t = std::make_shared<ServiceTask>();
    t->finish(outcome, status);
    return t;
  }

 private:
  Outcome m_outcome = Outcome::Running;
  std::vector<std::function<void(ServiceTask&)>> m_next;
};

}  // namespace bd
