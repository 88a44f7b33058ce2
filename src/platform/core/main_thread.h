#pragma once
// SPDX-License-Identifier: Apache-2.0
// Services that finish on worker threads post the steps that touch scene objects here; the runtime
// runs them on the main thread before the next frame.
#include <functional>

namespace bd {
class EnginePart;
}

namespace bd::main_thread {

// The queue, made by the engine. A task posted with no engine running is dropped.
EnginePart enginePart();

void post(std::function<void()> task);
// Runs everything posted so far (the runtime calls this at the start of each frame).
void drain();
bool isMainThread();

}  // namespace bd::main_thread
