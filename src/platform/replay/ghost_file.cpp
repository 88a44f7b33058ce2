// SPDX-License-Identifier: Apache-2.0
#include "platform/replay/ghost_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace bd::replay {

namespace {

// Writes a recorded run as a compact little-endian file and reads it back. After a fixed header
// comes one record per pose: three varint steps in centimetres from the pose before, then a
// rotation packed into 32 bits. The encoder fills in payload size and checksum last. The decoder
// checks size, magic, version and checksum before the other fields, compares build, level and run
// class with what the caller expects, and stops with a reason at the first failure. Both sides
// spell out the header offsets, so a layout change must touch both.
constexpr std::array<std::uint8_t, 8> kMagic = {'B', 'D', 'G', 'H', 'O', 'S', 'T', 0};
// The checksum covers the bytes before this offset and those after the header, so never itself.
constexpr std::size_t kChecksumAt = 84;
constexpr float kCentimetres = 100.0f;
// The three smaller components of a unit quaternion lie within ±1/√2.
constexpr float kSmallRange = 0.70710678f;
constexpr std::uint32_t kTenBits = 1023;

// ---- little-endian bytes --------------------------------------------------------------------------

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t v = 0;
  // Joining single bytes makes the result independent of the host's byte order and alignment.
  // There is no bounds check: the caller must know that four bytes are there.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

void putText(std::vector<std::uint8_t>& out, std::string_view s, std::size_t field) {
  // Text that fills or exceeds the field is cut to it and has no closing zero.
  for (std::size_t i = 0; i < field; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

// A zero-padded text field; false when it is not text followed only by zeros.
bool getText(std::span<const std::uint8_t> b, std::size_t at, std::size_t field, std::string& out) {
  out.clear();
  std::size_t i = 0;
  for (; i < field && b[at + i] != 0; ++i) {
    // Only printable ASCII passes, which keeps control characters out of the refusal messages that
    // quote these fields.
    if (b[at + i] < 0x20 || b[at + i] > 0x7e) return false;
    out.push_back(static_cast<char>(b[at + i]));
  }
  for (; i < field; ++i)
    if (b[at + i] != 0) return false;
  return true;
}

float asFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t floatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// ---- varints --------------------------------------------------------------------------------------

void putVarint(std::vector<std::uint8_t>& out, std::int64_t n) {
  // Zigzag: 0, -1, 1, -2 become 0, 1, 2, 3, so a small step in either direction stays a small
  // number and takes one byte.
  std::uint64_t z = (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
  while (z >= 0x80) {
    // Low seven bits go first, with the top bit set while more follow: z = 300 is written as AC
    // 02.
    out.push_back(static_cast<std::uint8_t>(z | 0x80));
    z >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(z));
}

bool getVarint(std::span<const std::uint8_t> b, std::size_t& at, std::int64_t& n) {
  std::uint64_t z = 0;
  // shift runs from 0 to 63, so at most ten bytes are read.
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= b.size()) return false;
    const std::uint8_t byte = b[at++];
    z |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      // Undoes the zigzag: z = 3 gives 1 ^ -1 = -2.
      n = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
      return true;
    }
  }
  return false;  // longer than any 64-bit number
}

std::int64_t toCentimetres(float metres) { return static_cast<std::int64_t>(std::llround(metres * kCentimetres)); }

bool finitePose(const GhostPose& p) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(p.position[i])) return false;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(p.rotation[i])) return false;
  return true;
}

}  // namespace

// Table-driven CRC-32 in its reflected form, the table built on first use. The inversions at the
// end of one call and the start of the next cancel out, so passing an earlier result as crc
// continues it as if both spans were one. Encoder and decoder join header and payload this way.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t packRotation(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // A NaN survives normalising and has no valid rounding to an integer below, so the identity
  // takes its place.
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) q = Quat(1, 0, 0, 0);
  int largest = 0;
  for (int i = 1; i < 4; ++i)
    if (std::abs(q[i]) > std::abs(q[largest])) largest = i;
  // q and -q are the same rotation: keep the largest component positive, so it need not be stored.
  if (q[largest] < 0) q = -q;
  // The top two bits name the component left out; the other three follow in index order, ten bits
  // each, at shifts 20, 10 and 0. unpackRotation walks them in the same order.
  std::uint32_t packed = static_cast<std::uint32_t>(largest) << 30;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    // Maps ±0.707 onto 0..1 and then 0..1023. A component of 0 becomes 511.5, is stored as 512 and
    // reads back as about 0.0007.
    const float unit = std::clamp(q[i] / kSmallRange * 0.5f + 0.5f, 0.0f, 1.0f);
    packed |= static_cast<std::uint32_t>(std::lround(unit * kTenBits)) << shift;
    shift -= 10;
  }
  return packed;
}

Quat unpackRotation(std::uint32_t packed) {
  const int largest = static_cast<int>(packed >> 30);
  Quat q(1, 0, 0, 0);
  float sum = 0;
  int shift = 20;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const float unit = static_cast<float>((packed >> shift) & kTenBits) / kTenBits;
    q[i] = (unit * 2.0f - 1.0f) * kSmallRange;
    sum += q[i] * q[i];
    shift -= 10;
  }
  // Unit length gives the missing component. Three fields at their extremes sum to 1.5, so max
  // keeps the root from becoming NaN.
  q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
  return glm::normalize(q);
}

std::vector<std::uint8_t> encodeGhost(const GhostRecording& r, std::string_view buildId) {
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + r.samples.size() * 10);
  out.insert(out.end(), kMagic.begin(), kMagic.end());
  putU32(out, kGhostFormatVersion);
  putText(out, buildId, kBuildIdBytes);
  putU32(out, static_cast<std::uint32_t>(r.level));
  putU32(out, static_cast<std::uint32_t>(r.vehicle));
  putText(out, r.runClass, kRunClassBytes);
  // Stored in whole microseconds: 0.05 s becomes 50000.
  putU32(out, static_cast<std::uint32_t>(std::lround(r.interval * 1e6f)));
  putU32(out, static_cast<std::uint32_t>(r.samples.size()));
  putU32(out, floatBits(r.runTime));
  putU32(out, 0);  // payload size, below
  putU32(out, 0);  // checksum, below

  // Starting from zero makes the first record carry the full position.
  std::int64_t last[3] = {0, 0, 0};
  for (const GhostPose& p : r.samples) {
    for (int i = 0; i < 3; ++i) {
      const std::int64_t cm = toCentimetres(p.position[i]);
      // Steps are taken between rounded positions, so rounding errors do not pile up along the
      // run: 1.234 m then 1.25 m is 123, then a step of 2.
      putVarint(out, cm - last[i]);
      last[i] = cm;
    }
    putU32(out, packRotation(p.rotation));
  }
  const auto payload = static_cast<std::uint32_t>(out.size() - kHeaderBytes);
  // The size must be in place before the checksum is taken, since the checksum covers it.
  for (int i = 0; i < 4; ++i) out[80 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(payload >> (8 * i));
  const std::span<const std::uint8_t> all(out);
  const std::uint32_t sum = crc32(all.subspan(kHeaderBytes), crc32(all.first(kChecksumAt)));
  for (int i = 0; i < 4; ++i) out[kChecksumAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
  return out;
}

std::optional<GhostRecording> decodeGhost(std::span<const std::uint8_t> b, const GhostExpectation& expect,
                                          std::string& why) {
  auto refuse = [&why](std::string reason) -> std::optional<GhostRecording> {
    why = std::move(reason);
    return std::nullopt;
  };
  // The header first, each field checked before the next is trusted.
  if (b.size() < kHeaderBytes) return refuse("shorter than a ghost file's header");
  if (b.size() > kMaxFileBytes) return refuse("larger than any ghost file");
  if (!std::equal(kMagic.begin(), kMagic.end(), b.begin())) return refuse("not a ghost file");
  if (getU32(b, 8) != kGhostFormatVersion) return refuse("format version " + std::to_string(getU32(b, 8)));
  const std::uint32_t payload = getU32(b, 80);
  // b is at least a header long by now, so the subtraction cannot wrap.
  if (payload != b.size() - kHeaderBytes) return refuse("cut short or grown (its size does not match its header)");
  const std::uint32_t sum = crc32(b.subspan(kHeaderBytes), crc32(b.first(kChecksumAt)));
  if (sum != getU32(b, kChecksumAt)) return refuse("damaged (its checksum does not match)");

  GhostRecording r;
  std::string build;
  if (!getText(b, 12, kBuildIdBytes, build)) return refuse("a build id that is not text");
  // The encoder cuts the text to its field, so the expected text is cut the same way before
  // comparing.
  if (build != expect.buildId.substr(0, kBuildIdBytes)) return refuse("made by another build (" + build + ")");
  r.level = static_cast<std::int32_t>(getU32(b, 44));
  if (r.level != expect.level) return refuse("of level " + std::to_string(r.level));
  r.vehicle = static_cast<std::int32_t>(getU32(b, 48));
  if (!getText(b, 52, kRunClassBytes, r.runClass)) return refuse("a difficulty that is not text");
  if (r.runClass != expect.runClass.substr(0, kRunClassBytes)) return refuse("of another difficulty (" + r.runClass + ")");
  r.interval = static_cast<float>(getU32(b, 68)) / 1e6f;
  if (!(r.interval >= kMinInterval && r.interval <= kMaxInterval)) return refuse("a sample interval out of range");
  const std::uint32_t count = getU32(b, 72);
  if (count < 2 || count > kMaxSamples) return refuse("a sample count out of range");
  r.runTime = asFloat(getU32(b, 76));
  // The negated test also catches NaN. One interval beyond the count is allowed: 100 samples at
  // 0.05 s cover a run of up to 5.05 s.
  if (!(r.runTime > 0.0f) || !std::isfinite(r.runTime) || r.runTime > static_cast<float>(count) * r.interval + r.interval)
    return refuse("a run time that its samples do not cover");
  // Each record takes at least 3 + 4 bytes.
  if (payload < static_cast<std::size_t>(count) * 7) return refuse("fewer records than its sample count");

  // The payload check above ties count to bytes that are present, so a false count cannot ask for
  // a huge reserve.
  r.samples.reserve(count);
  std::size_t at = kHeaderBytes;
  std::int64_t cm[3] = {0, 0, 0};
  const auto limit = static_cast<std::int64_t>(kMaxCoordinate * kCentimetres);
  for (std::uint32_t s = 0; s < count; ++s) {
    GhostPose p;
    for (int i = 0; i < 3; ++i) {
      std::int64_t delta = 0;
      if (!getVarint(b, at, delta)) return refuse("a record cut short");
      // Two positions within the limits are at most 2 * limit apart. Testing the step first keeps
      // a huge one from overflowing the sum below.
      if (delta > 2 * limit || delta < -2 * limit) return refuse("a position out of range");
      cm[i] += delta;
      if (cm[i] > limit || cm[i] < -limit) return refuse("a position out of range");
      p.position[i] = static_cast<float>(cm[i]) / kCentimetres;
    }
    // getU32 does not check its range, so the four bytes are checked here.
    if (at + 4 > b.size()) return refuse("a record cut short");
    p.rotation = unpackRotation(getU32(b, at));
    at += 4;
    if (!finitePose(p)) return refuse("a pose that is not a number");
    r.samples.push_back(p);
  }
  // The header's size matched the file, but only this shows that the records use up the whole
  // payload.
  if (at != b.size()) return refuse("bytes after its last record");
  why.clear();
  return r;
}

}  // namespace bd::replay
