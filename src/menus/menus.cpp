// SPDX-License-Identifier: Apache-2.0
#include "menus/menus.h"

namespace bd {

void registerMenuTypes() {
  registerFlowTypes();
  registerSelectionTypes();
  registerSettingsTypes();
}

}  // namespace bd
