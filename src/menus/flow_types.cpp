#include "menus/menus.h"

namespace bd {

void registerFlowTypes() {}

}  // namespace bd
