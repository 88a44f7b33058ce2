// SPDX-License-Identifier: Apache-2.0
#include "progress/progress.h"

namespace bd {

void registerProgressTypes() { Registry::get().add<DataStorage>("DataStorage"); }

}  // namespace bd
