// SPDX-License-Identifier: Apache-2.0
// Ghost files are read from the data folder, where anything may have replaced them: whatever the
// bytes, the reader refuses them with a reason or gives a recording within the file's bounds, and
// a recording it accepts, written again, reads back alike. Each input is read twice: as it is, and
// with its size and checksum mended and the expectation taken from its own header, so the fuzzer
// gets past the checksum to the records behind it.
#include "platform/replay/build_id.h"
#include "platform/replay/ghost_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace bd::replay;

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

// A zero-padded text field, up to its first zero byte.
std::string field(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t size) {
  std::string s(reinterpret_cast<const char*>(b.data() + at), size);
  return s.substr(0, s.find('\0'));
}

void checkAccepted(const GhostRecording& r, const GhostExpectation& expect) {
  if (r.samples.size() < 2 || r.samples.size() > kMaxSamples) __builtin_trap();
  if (!(r.interval >= kMinInterval && r.interval <= kMaxInterval) || !(r.runTime > 0) || !std::isfinite(r.runTime))
    __builtin_trap();
  for (const GhostPose& p : r.samples)
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(p.position[i]) || std::abs(p.position[i]) > kMaxCoordinate) __builtin_trap();
  // What the game writes for this recording it must read again, with the same header.
  std::string why;
  const std::vector<std::uint8_t> again = encodeGhost(r, expect.buildId);
  const auto back = decodeGhost(again, expect, why);
  if (!back) __builtin_trap();
  if (back->level != r.level || back->vehicle != r.vehicle || back->runClass != r.runClass ||
      back->samples.size() != r.samples.size() || back->interval != r.interval || back->runTime != r.runTime)
    __builtin_trap();
}

void readOnce(const std::vector<std::uint8_t>& bytes, const GhostExpectation& expect) {
  std::string why;
  const auto r = decodeGhost(bytes, expect, why);
  if (!r) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return;
  }
  checkAccepted(*r, expect);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  readOnce(bytes, GhostExpectation{buildId(), 7, "Normal"});
  if (size < kHeaderBytes || size > kMaxFileBytes) return 0;
  // The same bytes as a whole file of their own header's build, level and difficulty.
  putU32(bytes, 80, static_cast<std::uint32_t>(size - kHeaderBytes));
  const std::span<const std::uint8_t> all(bytes);
  putU32(bytes, 84, crc32(all.subspan(kHeaderBytes), crc32(all.first(84))));
  const std::string build = field(bytes, 12, kBuildIdBytes);
  const std::string runClass = field(bytes, 52, kRunClassBytes);
  readOnce(bytes, GhostExpectation{build, static_cast<std::int32_t>(getU32(bytes, 44)), runClass});
  return 0;
}
