#pragma once
// SPDX-License-Identifier: Apache-2.0
// The worker threads of the net folder (the same ones that carry web requests), for the blocking
// file work that goes with a download (unpacking an archive). A job never touches scene objects:
// it posts its result to the main thread.
#include <functional>

namespace bd::net_workers {

void run(std::function<void()> job);
// True once the program is ending: a job should stop early and post nothing.
bool stopping();

}  // namespace bd::net_workers
