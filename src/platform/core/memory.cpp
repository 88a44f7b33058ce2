// SPDX-License-Identifier: Apache-2.0
#include "platform/core/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bd::memory {

// Asks glibc to release free heap memory; elsewhere it does nothing.
void giveBackFreed() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace bd::memory
