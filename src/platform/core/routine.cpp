// SPDX-License-Identifier: Apache-2.0
#include "platform/core/routine.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"

#include <exception>

namespace bd {

// Prepares what a routine waits for and stores it on the routine's promise. The factory functions
// fill in a condition with relative times, and await_suspend makes those absolute once the routine
// really suspends. An awaited child goes to the runtime together with its parent's handle.
// Exceptions escaping a routine are logged here and go no further.
void Routine::promise_type::unhandled_exception() {
  // Behaviour code does not throw; if a library does, the routine ends with a log line.
  try {
    // Rethrows the exception being handled so the clauses below can tell its type.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("A routine ended with an error: ") + e.what());
  } catch (...) {
    log::error("A routine ended with an unknown error");
  }
}

void Routine::ChildAwaiter::await_suspend(Handle parent) { Runtime::get().adoptChild(child, parent); }

void WaitAwaiter::await_suspend(Routine::Handle h) {
  WaitCondition c = condition;
  Runtime& rt = Runtime::get();
  // Turns the duration into a deadline: waitSeconds(2) awaited at game time 10 stores 12.
  if (c.kind == WaitCondition::Kind::GameTime) c.until += rt.gameTime();
  if (c.kind == WaitCondition::Kind::RealTime) c.until += rt.realTime();
  // Records the frame of suspension, so a later frame can be told from this one.
  if (c.kind == WaitCondition::Kind::NextFrame) c.frame = rt.frameCount();
  h.promise().wait = std::move(c);
}

WaitAwaiter waitSeconds(float seconds) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::GameTime;
  c.until = seconds;
  return {std::move(c)};
}

WaitAwaiter waitRealSeconds(float seconds) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::RealTime;
  c.until = seconds;
  return {std::move(c)};
}

WaitAwaiter nextFrame() {
  WaitCondition c;
  c.kind = WaitCondition::Kind::NextFrame;
  return {std::move(c)};
}

WaitAwaiter waitUntil(std::function<bool()> predicate) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::Until;
  c.predicate = std::move(predicate);
  return {std::move(c)};
}

WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> operation) {
  WaitCondition c;
  c.kind = WaitCondition::Kind::Async;
  // Shared ownership keeps the operation alive while the condition holds it.
  c.operation = std::move(operation);
  return {std::move(c)};
}

}  // namespace bd
