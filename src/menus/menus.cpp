/*
 * Registers the menu types by calling the three group functions in turn.
 */
#include "menus/menus.h"

namespace bd {

void registerMenuTypes() {
  registerFlowTypes();
  registerSelectionTypes();
  registerSettingsTypes();
}

}  // namespace bd
