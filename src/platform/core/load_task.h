#pragma once
// SPDX-License-Identifier: Apache-2.0
// Work that may stop part-way and carry on in a later frame, on the same thread. The scene
// loader's builder is written as plain recursive functions that return a LoadTask and await one
// another; where a slice of the work is spent, the innermost of them pauses, which suspends every
// caller up to the runner that drives the work. Resuming the paused one carries on from there;
// when a task ends, its caller carries on. Destroying the outermost task destroys the ones it is
// waiting on.
//
// Every switch from one task to another goes back through the runner's loop rather than calling
// the next task from inside the last: the stack stays as deep as the runner, however many objects
// a scene has and whatever the compiler's optimisation (a debug build makes no tail calls).
#include <coroutine>
#include <exception>
#include <utility>

namespace bd {

// Drives a tree of tasks: runs the task due next until none is (all done, or one paused).
class LoadRunner {
 public:
  void run(std::coroutine_handle<> start) {
    m_next = start;
    while (m_next) std::exchange(m_next, {}).resume();
  }
  void due(std::coroutine_handle<> next) { m_next = next; }

 private:
  std::coroutine_handle<> m_next;
};

class LoadTask {
 public:
  struct promise_type {
    bool value = false;
    std::coroutine_handle<> caller;
    LoadRunner* runner = nullptr;
    std::exception_ptr error;

    LoadTask get_return_object() { return LoadTask(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Finish {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.runner && p.caller) p.runner->due(p.caller);
      }
      void await_resume() noexcept {}
    };
    Finish final_suspend() noexcept { return {}; }
    void return_value(bool v) { value = v; }
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  LoadTask(LoadTask&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  LoadTask& operator=(LoadTask&& other) noexcept {
    if (this != &other) {
      if (m_handle) m_handle.destroy();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  LoadTask(const LoadTask&) = delete;
  LoadTask& operator=(const LoadTask&) = delete;
  ~LoadTask() {
    if (m_handle) m_handle.destroy();
  }

  // For the outermost task: the runner that drives it (and every task it awaits), where to resume
  // it the first time, whether it has ended, and its result (an exception thrown inside is
  // thrown here).
  void setRunner(LoadRunner& runner) { m_handle.promise().runner = &runner; }
  Handle handle() const { return m_handle; }
  bool done() const { return !m_handle || m_handle.done(); }
  bool result() const {
    if (m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
    return m_handle.promise().value;
  }

  // Awaiting a task from inside another runs it to its end, on the caller's runner.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<promise_type> caller) noexcept {
    promise_type& p = m_handle.promise();
    p.caller = caller;
    p.runner = caller.promise().runner;
    if (p.runner) p.runner->due(m_handle);
  }
  bool await_resume() const { return result(); }

 private:
  explicit LoadTask(Handle h) : m_handle(h) {}
  Handle m_handle;
};

}  // namespace bd
