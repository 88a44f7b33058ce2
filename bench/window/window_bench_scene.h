#pragma once
// SPDX-License-Identifier: Apache-2.0
// The window test scene for the benchmarks, with `props` extra meshes in rows behind it.
namespace bd::bench {
bool loadTestScene(int props);
}
