#pragma once
// SPDX-License-Identifier: Apache-2.0
// The low-memory fallback: once initilize() has run (the remote configuration calls it when its
// low-quality flag is set), every low-memory notice of the system asks for a screen of four fifths
// the present width and height (rounded down), not full screen. One object lives for the whole
// run, kept across scene loads.
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"

namespace bd {

class LowMemory : public Behaviour {
 public:
  static inline InstanceRef<LowMemory> instance;  // the one kept for the run

  void initilize();
  void OnLowMemory();
  bool subscribed() const { return m_subscribed; }

  void onCreate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<LowMemory>& t);

 private:
  bool m_subscribed = false;
};

}  // namespace bd
