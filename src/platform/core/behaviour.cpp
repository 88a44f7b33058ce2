// SPDX-License-Identifier: Apache-2.0
#include "platform/core/behaviour.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace bd {

Transform& Behaviour::transform() const { return m_object->transform(); }

const std::string& Behaviour::name() const { return m_object->name(); }

// The flag is stored before the runtime is told, so the runtime sees the new value; setting the
// same value again tells it nothing.
void Behaviour::setEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  Runtime::get().behaviourEnabledChanged(*this);
}

RoutineHandle Behaviour::startRoutine(Routine routine) {
  return Runtime::get().startRoutine(*this, std::move(routine));
}

void Behaviour::stopAllRoutines() { Runtime::get().stopRoutines(*this); }

void Behaviour::invoke(float seconds, std::function<void()> fn, std::string name) {
  Runtime::get().addInvoke(*this, seconds, std::move(fn), std::move(name));
}

// The operation is looked up now, not when the delay ends, so an unknown name warns at once and
// schedules nothing.
void Behaviour::invokeByName(const std::string& operation, float seconds) {
  const OpInfo* op = m_type ? m_type->findOp(operation, 0) : nullptr;
  if (!op) {
    log::warn("Trying to invoke '" + operation + "' which is not an operation of " +
              (m_type ? m_type->name : std::string("this behaviour")));
    return;
  }
  // The delayed call holds a reference instead of a bare this, and does nothing if the behaviour
  // is gone by then.
  Ref<Behaviour> self(this);
  // The operation's name also labels the delayed call, so cancelInvoke() and isInvoking() can be
  // given that same name.
  invoke(
      seconds,
      [self, op] {
        if (Behaviour* b = self.get()) {
          CallResult r = op->call(b, {});
          (void)r;
        }
      },
      operation);
}

void Behaviour::cancelInvoke(const std::string& name) { Runtime::get().cancelInvoke(*this, name); }

bool Behaviour::isInvoking(const std::string& name) const { return Runtime::get().isInvoking(*this, name); }

// Null is ignored.
void Behaviour::destroy(Behaviour* b) {
  if (b) Runtime::get().scheduleDestroy(*b);
}

}  // namespace bd
