#include "menus/menus.h"

namespace bd {

void registerSelectionTypes() {}

}  // namespace bd
