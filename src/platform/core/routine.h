#pragma once
// SPDX-License-Identifier: Apache-2.0
// Routines are coroutines owned by a behaviour:
//   co_await waitSeconds(s);      // seconds of game time (stands still at time scale 0)
//   co_await waitRealSeconds(s);  // seconds of real time
//   co_await nextFrame();
//   co_await waitUntil([]{ return ...; });  // tested once per frame
//   co_await waitFor(asyncOperation);
//   co_await someOtherRoutine();  // runs it as a child and waits for its end
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

namespace bd {

// Progress of an asynchronous operation (a scene load, a download).
struct AsyncOperation {
  float progress = 0.0f;  // 0..1
  bool isDone = false;
  std::string error;      // empty on success
};

struct RoutineState {
  bool done = false;
  bool stopped = false;
};

struct WaitCondition {
  enum class Kind { None, GameTime, RealTime, NextFrame, Until, Async, Child };
  Kind kind = Kind::None;
  double until = 0.0;
  unsigned long long frame = 0;
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;
  std::shared_ptr<RoutineState> child;
};

class Routine {
 public:
  struct promise_type {
    WaitCondition wait;
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      m_handle = o.m_handle;
      o.m_handle = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() {
    Handle h = m_handle;
    m_handle = {};
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(m_handle); }

  // Awaiting a routine runs it as a child of the awaiting routine.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  void reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

// What startRoutine hands back: tells whether the routine has ended and can stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : m_state(std::move(s)) {}
  bool done() const { return !m_state || m_state->done || m_state->stopped; }
  void stop() {
    if (m_state) m_state->stopped = true;
  }

 private:
  std::shared_ptr<RoutineState> m_state;
};

struct WaitAwaiter {
  WaitCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter waitSeconds(float seconds);
WaitAwaiter waitRealSeconds(float seconds);
WaitAwaiter nextFrame();
WaitAwaiter waitUntil(std::function<bool()> predicate);
WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> operation);

}  // namespace bd
