#pragma once
// Work that may stop part-way and carry on in a later frame, on the same thread. The scene
// loader's builder is written as plain recursive functions that return a LoadTask and await one
// another; where a slice of the work is spent, the innermost of them pauses, which suspends every
// caller up to whoever resumed the work. Resuming the paused one carries on from there; when a
// task ends, its caller carries on (without growing the stack). Destroying the outermost task
// destroys the ones it is waiting on.
#include <coroutine>
#include <exception>
#include <utility>

namespace bd {

class LoadTask {
 public:
  struct promise_type {
    bool value = false;
    std::coroutine_handle<> caller;
    std::exception_ptr error;

    LoadTask get_return_object() { return LoadTask(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Finish {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        const std::coroutine_handle<> caller = h.promise().caller;
        return caller ? caller : std::noop_coroutine();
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

  // For the outermost task: where to resume it the first time, whether it has ended, and its
  // result (an exception thrown inside is thrown here).
  Handle handle() const { return m_handle; }
  bool done() const { return !m_handle || m_handle.done(); }
  bool result() const {
    if (m_handle.promise().error) std::rethrow_exception(m_handle.promise().error);
    return m_handle.promise().value;
  }

  // Awaiting a task from inside another runs it to its end.
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    m_handle.promise().caller = caller;
    return m_handle;
  }
  bool await_resume() const { return result(); }

 private:
  explicit LoadTask(Handle h) : m_handle(h) {}
  Handle m_handle;
};

}  // namespace bd
