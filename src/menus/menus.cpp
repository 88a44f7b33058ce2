#include "menus/menus.h"

namespace bd {

void registerMenuTypes() {
  registerFlowTypes();
  registerSelectionTypes();
}

}  // namespace bd
