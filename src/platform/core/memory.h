#pragma once
// SPDX-License-Identifier: Apache-2.0
// Giving freed memory back to the system. A scene that goes frees thousands of small blocks the
// allocator would otherwise keep for the process (resident, though unused) for the rest of the run;
// after each scene change the pages wholly free again are handed back.
namespace bd::memory {

void giveBackFreed();

}  // namespace bd::memory
