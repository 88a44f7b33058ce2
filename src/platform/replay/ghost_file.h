#pragma once
// SPDX-License-Identifier: Apache-2.0
// The ghost file: one run of a level on one difficulty as the bus's pose, sampled at a fixed
// interval of level time, so that a later run can show it as a translucent bus. The file is
// small and is checked whole before anything in it is used: a file of another build, of another
// level or difficulty, cut short, grown, or with a single bit changed is refused with a reason.
//
// Layout (every number little-endian):
//   header, 88 bytes
//      0  magic "BDGHOST\0"                    8 bytes
//      8  format version                      u32  (kGhostFormatVersion)
//     12  build id, zero-padded               32 bytes (kBuildIdBytes)
//     44  level index                         i32
//     48  vehicle number                      i32
//     52  run class, zero-padded              16 bytes ("Easy", "Normal", "Hard", "Stairs")
//     68  sample interval                     u32  microseconds of level time
//     72  sample count                        u32
//     76  run time                            f32  seconds of level time
//     80  payload size                        u32  bytes after the header (the rest of the file)
//     84  checksum                            u32  CRC-32 of bytes 0..83 followed by the payload
//   payload, one record per sample
//     position   3 zigzag varints: centimetres, absolute for the first sample, then the change
//                from the sample before
//     rotation   u32: the unit quaternion's three smallest components in 10 bits each and the
//                index of the largest in the top 2 bits
#include "platform/core/math.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bd::replay {

constexpr std::uint32_t kGhostFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 88;
constexpr std::size_t kBuildIdBytes = 32;
constexpr std::size_t kRunClassBytes = 16;
// The bounds a file must keep: sample interval (seconds), samples and file size.
constexpr float kMinInterval = 0.01f;
constexpr float kMaxInterval = 1.0f;
constexpr std::size_t kMaxSamples = 360'000;
constexpr std::size_t kMaxFileBytes = 8u << 20;
// Positions beyond this distance from the origin (metres) are not a level's.
constexpr float kMaxCoordinate = 1.0e6f;

struct GhostPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

struct GhostRecording {
  int level = -1;
  int vehicle = 0;
  std::string runClass;   // the difficulty, or "Stairs"
  float interval = 0.1f;  // seconds of level time between samples
  float runTime = 0.0f;   // seconds of level time the run took
  std::vector<GhostPose> samples;
};

// What a file must be for this use: this build's, and of the level and class asked for.
struct GhostExpectation {
  std::string_view buildId;
  int level = -1;
  std::string_view runClass;
};

// The file's bytes. The build id and the run class are cut to their fields' sizes.
std::vector<std::uint8_t> encodeGhost(const GhostRecording& recording, std::string_view buildId);

// The recording in `bytes` when it is a whole, undamaged ghost file matching `expect`; otherwise
// nothing, with `why` saying what was wrong.
std::optional<GhostRecording> decodeGhost(std::span<const std::uint8_t> bytes, const GhostExpectation& expect,
                                          std::string& why);

// CRC-32 (IEEE 802.3), continuing from `crc` (0 to start).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The rotation packed into 32 bits and back (about 0.1 degree apart at worst).
std::uint32_t packRotation(const Quat& q);
Quat unpackRotation(std::uint32_t packed);

}  // namespace bd::replay
