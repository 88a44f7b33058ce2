// SPDX-License-Identifier: Apache-2.0
// Progress files come from outside (an import brings one in): whatever the text, reading it either
// refuses it with the first fault named, or gives values of the progress that each keep their
// key's rule; and what was read, written out again, reads back the same.
#include "progress/progress_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace pf = bd::progress_file;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto values = pf::read(text, error);
  if (!values) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& [key, value] : *values)
    if (!pf::known(key) || !pf::check(key, value).empty()) __builtin_trap();
  const std::string again = pf::write(*values, "fuzz");
  std::string againError;
  auto back = pf::read(again, againError);
  if (!back) __builtin_trap();
  auto sorted = *values;
  std::sort(sorted.begin(), sorted.end());
  std::sort(back->begin(), back->end());
  if (sorted != *back) __builtin_trap();
  return 0;
}
