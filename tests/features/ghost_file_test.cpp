// SPDX-License-Identifier: Apache-2.0
// The ghost file: a recording comes back as it was written, and a file of another build, level or
// difficulty, or one damaged in any way, is refused with a reason before anything in it is used.
#include "platform/replay/ghost_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace bd::replay {
namespace {

// Checks the ghost file codec by round trip and by refusal. Each encoded file here starts from
// sampleRun and is read back against kExpected, which agrees with that run, so a refusal comes
// from the damage done to the bytes. Rows of the damage table that aim past the checksum edit a
// header field or the payload and then call resign; rows without it test the checks up to and
// including the checksum. Rotation packing and the CRC are also tested on their own.
constexpr const char* kBuild = "0.1.0-test";

// Thirty samples 0.1 s apart, so the last falls at 2.9 s. The table below depends on this shape:
// its sample counts of 29 and 31, its replacement run time and the three-byte first x all follow
// from the values set here.
GhostRecording sampleRun() {
  GhostRecording r;
  r.level = 7;
  r.vehicle = 2;
  r.runClass = "Normal";
  r.interval = 0.1f;
  // Half an interval past the last sample at 2.9 s: a run may end between two samples, and the
  // file has to keep that end.
  r.runTime = 2.95f;
  for (int i = 0; i < 30; ++i) {
    const float t = static_cast<float>(i) * r.interval;
    // A bus driving off, turning, climbing a ramp: every axis moves.
    r.samples.push_back({{-956.2f + 12.0f * t, 0.5f + 0.8f * t * t, 1604.4f - 3.0f * t},
                         quatFromEuler({5.0f * t, 285.0f + 20.0f * t, -2.0f * t})});
  }
  return r;
}

// Must agree with kBuild and with the level and class in sampleRun. The vehicle is not among the
// expectations; it is only read back.
const GhostExpectation kExpected{kBuild, 7, "Normal"};

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling. The absolute value is there because q and -q are the same rotation. The cap at 1 keeps
// a rounding excess such as 1.0000001 from making acos return NaN.
float angleBetween(const Quat& a, const Quat& b) {
  return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))) * kRadToDeg;
}

TEST(GhostFile, ARecordingComesBackAsItWasWritten) {
  const GhostRecording r = sampleRun();
  const std::vector<std::uint8_t> bytes = encodeGhost(r, kBuild);
  std::string why;
  const auto back = decodeGhost(bytes, kExpected, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->level, 7);
  EXPECT_EQ(back->vehicle, 2);
  EXPECT_EQ(back->runClass, "Normal");
  EXPECT_FLOAT_EQ(back->interval, 0.1f);
  EXPECT_FLOAT_EQ(back->runTime, 2.95f);
  // Fatal on a mismatch, because the loop below indexes both lists by the recording's size.
  ASSERT_EQ(back->samples.size(), r.samples.size());
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    EXPECT_LE(glm::distance(back->samples[i].position, r.samples[i].position), 0.01f) << i;  // a centimetre
    EXPECT_LE(angleBetween(back->samples[i].rotation, r.samples[i].rotation), 0.25f) << i;
  }
  // Compact: about ten bytes a sample for a bus on the move.
  EXPECT_LT(bytes.size(), kHeaderBytes + r.samples.size() * 12);
}

TEST(GhostFile, RotationsPackWithinATenthOfADegreeOrSo) {
  // A fixed seed, so a failure comes back on the next run with the same rotations.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
  float worst = 0;
  for (int i = 0; i < 5000; ++i) {
    const Quat q = quatFromEuler({angle(rng), angle(rng), angle(rng)});
    worst = std::max(worst, angleBetween(unpackRotation(packRotation(q)), q));
  }
  EXPECT_LT(worst, 0.25f);
  // A rotation that is not one reads back as a rotation all the same.
  const Quat bad(std::nanf(""), 0, 0, 0);
  const Quat back = unpackRotation(packRotation(bad));
  // A NaN length fails this comparison too, so it also shows that the NaN put in did not come out
  // again.
  EXPECT_NEAR(glm::length(back), 1.0f, 1e-4f);
}

TEST(GhostFile, Crc32MatchesTheStandardCheckValue) {
  const std::string text = "123456789";
  EXPECT_EQ(crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

// Writes a little-endian u32 into the header and signs the file again, so a test reaches the
// checks behind the checksum.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The size goes in first because the checksum covers the first 84 bytes, where it lies at offset
// 80. The CRC runs over those bytes and carries on through the payload, leaving out its own field
// at 84. The buffer must hold at least the whole header, or the subtraction wraps round.
void resign(std::vector<std::uint8_t>& b) {
  putU32(b, 80, static_cast<std::uint32_t>(b.size() - kHeaderBytes));
  const std::span<const std::uint8_t> all(b);
  putU32(b, 84, crc32(all.subspan(kHeaderBytes), crc32(all.first(84))));
}

struct Damage {
  // Also becomes the test's name, so two rows may not differ in punctuation alone.
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> apply;
  const char* reason;  // a part of the refusal
};

class DamagedGhost : public ::testing::TestWithParam<Damage> {};

// Matching a part of the reason proves which check refused the file. A bare refusal would also
// pass if an earlier check had caught the damage by accident.
TEST_P(DamagedGhost, IsRefusedWithAReason) {
  std::vector<std::uint8_t> bytes = encodeGhost(sampleRun(), kBuild);
  GetParam().apply(bytes);
  std::string why;
  EXPECT_FALSE(decodeGhost(bytes, kExpected, why)) << GetParam().what;
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << GetParam().what << ": " << why;
}

// The reasons fix an order of checks. Magic and length are reported although the checksum is wrong
// as well, while the flipped level byte at 45, left unsigned, is reported as a checksum failure
// and not as another level. In the row with 29 samples the run time becomes 2.75 s (0x40300000),
// since 2.95 s would lie more than an interval past the last sample at 2.8 s. The run time beyond
// its samples is 1000 s.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedGhost,
    ::testing::Values(
        Damage{"empty", [](auto& b) { b.clear(); }, "shorter"},
        Damage{"header cut", [](auto& b) { b.resize(kHeaderBytes - 1); }, "shorter"},
        Damage{"payload cut", [](auto& b) { b.resize(b.size() - 3); }, "cut short or grown"},
        Damage{"a byte added", [](auto& b) { b.push_back(0); }, "cut short or grown"},
        Damage{"another magic", [](auto& b) { b[0] = 'X'; }, "not a ghost file"},
        Damage{"a bit of the payload", [](auto& b) { b[kHeaderBytes + 5] ^= 0x10; }, "checksum"},
        Damage{"a bit of the header", [](auto& b) { b[45] ^= 0x01; }, "checksum"},
        Damage{"the checksum", [](auto& b) { b[84] ^= 0xff; }, "checksum"},
        Damage{"another version", [](auto& b) { putU32(b, 8, kGhostFormatVersion + 1); resign(b); }, "version"},
        Damage{"another build", [](auto& b) { b[12] = 'X'; resign(b); }, "another build"},
        Damage{"a build id of control bytes", [](auto& b) { b[13] = 0x07; resign(b); }, "not text"},
        Damage{"another level", [](auto& b) { putU32(b, 44, 8); resign(b); }, "of level 8"},
        Damage{"another difficulty", [](auto& b) { b[52] = 'H'; resign(b); }, "another difficulty"},
        Damage{"an interval of nothing", [](auto& b) { putU32(b, 68, 0); resign(b); }, "interval"},
        Damage{"an interval of an hour", [](auto& b) { putU32(b, 68, 3'600'000'000u); resign(b); }, "interval"},
        Damage{"one sample", [](auto& b) { putU32(b, 72, 1); resign(b); }, "sample count"},
        Damage{"a billion samples", [](auto& b) { putU32(b, 72, 1'000'000'000u); resign(b); }, "sample count"},
        Damage{"more samples than records", [](auto& b) { putU32(b, 72, 31); resign(b); }, "cut short"},
        Damage{"fewer samples than records", [](auto& b) { putU32(b, 72, 29); putU32(b, 76, 0x40300000u); resign(b); },
               "after its last record"},
        Damage{"a run time not a number", [](auto& b) { putU32(b, 76, 0x7fc00000u); resign(b); }, "run time"},
        Damage{"a run time beyond its samples", [](auto& b) { putU32(b, 76, 0x447a0000u); resign(b); }, "run time"},
        Damage{"a varint that never ends",
               [](auto& b) {
                 b.resize(kHeaderBytes);
                 // 0xff has the top bit set, which says another byte follows, so the number runs
                 // on to the end of the payload.
                 for (int i = 0; i < 30 * 7; ++i) b.push_back(0xff);
                 resign(b);
               },
               "cut short"},
        Damage{"a position far beyond any level",
               [](auto& b) {
                 // The first sample's x, a varint of ±2^40 cm.
                 std::vector<std::uint8_t> far = {0x80, 0x80, 0x80, 0x80, 0x80, 0x40};
                 // The first x is -956.2 m, or -95620 cm: 17 bits and a sign make 18, which fill
                 // three groups of seven. Taking out exactly those bytes leaves the rest of the
                 // record in step.
                 b.erase(b.begin() + kHeaderBytes, b.begin() + kHeaderBytes + 3);  // the first x (3 bytes)
                 b.insert(b.begin() + kHeaderBytes, far.begin(), far.end());
                 resign(b);
               },
               "out of range"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // "a byte added" becomes "a_byte_added", as a test name may hold no spaces. The cast matters
      // because isalnum is undefined for a negative char.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(GhostFile, EveryByteFlippedIsCaught) {
  const std::vector<std::uint8_t> good = encodeGhost(sampleRun(), kBuild);
  std::string why;
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<std::uint8_t> b = good;
    // XOR with a nonzero value changes the byte whatever it held, and each pass starts from a
    // fresh copy, so exactly one byte is wrong at a time.
    b[i] ^= 0x5a;
    EXPECT_FALSE(decodeGhost(b, kExpected, why)) << "byte " << i;
  }
}

}  // namespace
}  // namespace bd::replay
