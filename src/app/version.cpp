// SPDX-License-Identifier: Apache-2.0
#include "app/version.h"

#include "app/build_info.h"

namespace bd {

// Joins the build's macros into two strings: a full one for display and one without the date.
std::string versionText() {
  return std::string("busdrive ") + BD_BUILD_VERSION + " (" + BD_BUILD_ID + ", " + BD_BUILD_DATE + ")";
}

std::string buildIdentity() { return std::string(BD_BUILD_VERSION) + " " + BD_BUILD_ID; }

}  // namespace bd
