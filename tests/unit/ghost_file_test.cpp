// Guards the ghost file against: a writer and reader that disagree on any byte of the format (order,
// endianness, checksum), a reader that trusts what it reads (junk, a cut file, another version, a count
// that would allocate gigabytes, a file of any size or a FIFO that blocks the start, poses that are not
// finite, damage the checksum shows), a bad file that says nothing or more than one line, and a ghost shown
// against a record it did not set. Limits are tried on both sides: the largest run loads and one sample
// more is refused; an orientation a little off unit length loads, one off by more than rounding is damage.
#include "game/ghost_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "game/ghost.h"
#include "support/game_world.h"

using game_world::ScratchTree;

namespace {

// Every sample and node gets its own position and turn, so an encoder that swaps nodes, samples or
// axes cannot pass. 65.25 has an exact float value, so its hundredths split cleanly. Five samples
// do not fill 65.25 s at 30 a second, yet the run decodes: the loader does not compare count with
// total time.
GhostRun sampleRun() {
  GhostRun run;
  run.totalTime = 65.25f;
  for (int i = 0; i < 5; ++i) {
    GhostPose pose;
    for (size_t n = 0; n < pose.size(); ++n) {
      pose[n].position = glm::vec3(0.5f * static_cast<float>(i), -1.87f + static_cast<float>(n), -2.5f - i);
      pose[n].orientation = glm::angleAxis(0.3f * static_cast<float>(i + static_cast<int>(n)),
                                           glm::normalize(glm::vec3(1, 2, static_cast<float>(n))));
    }
    run.samples.push_back(pose);
  }
  return run;
}

// The size check is an ASSERT because the loops index b with a's bounds. It leaves only this
// helper, so the calling test carries on after a mismatch.
void expectSameRun(const GhostRun& a, const GhostRun& b) {
  EXPECT_EQ(a.samplesPerSecond, b.samplesPerSecond);
  EXPECT_EQ(a.totalTime, b.totalTime);
  ASSERT_EQ(a.samples.size(), b.samples.size());
  for (size_t i = 0; i < a.samples.size(); ++i)
    for (size_t n = 0; n < a.samples[i].size(); ++n) {
      EXPECT_EQ(a.samples[i][n].position, b.samples[i][n].position) << i << "/" << n;
      // For unit quaternions the dot product is 1 when they are equal. A small tolerance is needed
      // because loading normalizes what it read. The negated quaternion, though the same turn,
      // would give -1 and fail.
      EXPECT_NEAR(glm::dot(a.samples[i][n].orientation, b.samples[i][n].orientation), 1.0f, 1e-6f);
    }
}

// Shifting writes the lowest byte first whatever the host's byte order: 120001, or 0x1D4C1,
// becomes C1 D4 01 00. It overwrites in place, so the string must already hold four bytes from at.
void putU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}
void putF32(std::string& bytes, size_t at, float value) {
  uint32_t bits = 0;
  // Copies the bit pattern; a plain conversion to an integer would store 30 instead of 0x41F00000,
  // and has no defined result for NaN or infinity.
  std::memcpy(&bits, &value, 4);
  putU32(bytes, at, bits);
}
// A damaged file whose checksum was made to fit again, to reach the checks behind it.
void reseal(std::string& bytes) {
  // The checksum covers everything before its own four bytes, so this must come after the last
  // change to the bytes.
  putU32(bytes, bytes.size() - 4, crc32Of(bytes.data(), bytes.size() - 4));
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the whole file is on disk
  // before the caller's next line reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(GhostFileTest, TheLayoutIsLittleEndianWithTheHeaderFirstAndTheChecksumLast) {
  const std::string bytes = encodeGhostRun(sampleRun());
  // A sample is 84 bytes: three nodes of 28, each with three position floats and four orientation
  // floats.
  ASSERT_EQ(bytes.size(), kGhostHeaderBytes + 5 * 84 + 4);
  EXPECT_EQ(bytes.substr(0, 4), "HQGH");
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion to a string would stop.
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x00\x00\xf0\x41", 4)) << "30.0f";
  EXPECT_EQ(bytes.substr(12, 4), std::string("\x05\x00\x00\x00", 4));
  // Encoder and decoder would agree with each other even on a wrong checksum, so the function is
  // also held to the published check value.
  EXPECT_EQ(crc32Of("123456789", 9), 0xcbf43926u) << "the CRC-32 everyone checks against";
}

TEST(GhostFileTest, ARunComesBackWholeFromMemoryAndThroughTheFile) {
  const GhostRun run = sampleRun();
  GhostRun decoded;
  std::string reason;
  ASSERT_TRUE(decodeGhostRun(encodeGhostRun(run), decoded, reason)) << reason;
  expectSameRun(decoded, run);

  ScratchTree tree;
  const auto path = tree.dataFolder() / "ghost.run";
  std::string error;
  ASSERT_TRUE(writeGhostFile(path.c_str(), run, error)) << error;
  GhostRun read;
  ASSERT_TRUE(readGhostFile(path.c_str(), read, reason)) << reason;
  expectSameRun(read, run);
  ASSERT_TRUE(writeGhostFile(path.c_str(), decoded, error)) << "and replaced: " << error;
}

// Each case is refused twice: by the decoder, for the exact reason, and through Ghost::load, for
// the line the player sees.
TEST(GhostFileTest, BadFilesAreIgnoredWithOneLineSayingWhy) {
  const std::string good = encodeGhostRun(sampleRun());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Offsets into the samples add up from here: 84 per sample, 28 per node, and 12 to reach a
  // node's orientation. So 84 * 3 + 4 is the y position of the fourth sample's first node, and 24
  // is the last orientation float of the very first node.
  const size_t firstPose = kGhostHeaderBytes;
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Changes a fresh copy, so each case carries one damage. Header cases leave the checksum stale
  // and still expect their own reason, which fixes the order of checks: version, count, rate and
  // total time are judged before the checksum.
  auto with = [&](auto change) {
    std::string bytes = good;
    change(bytes);
    return bytes;
  };
  const Case cases[] = {
      {"empty", "", "not a ghost file"},
      {"text", "1:5:25", "not a ghost file"},
      {"junk", std::string(300, '\x7f'), "not a ghost file"},
      {"header cut", good.substr(0, 18), "truncated"},
      {"header without samples", good.substr(0, 24), "truncated"},
      {"cut inside a sample", good.substr(0, good.size() - 50), "truncated"},
      {"cut inside the checksum", good.substr(0, good.size() - 2), "truncated"},
      {"a byte after the end", good + '\0', "bytes after the end"},
      {"version 2", with([](std::string& b) { putU32(b, 4, 2); }), "version 2, not 1"},
      {"version 0", with([](std::string& b) { putU32(b, 4, 0); }), "version 0, not 1"},
      {"huge count", with([](std::string& b) { putU32(b, 12, 0xffffffffu); }),
       "too many samples (4294967295)"},
      {"count past the cap", with([](std::string& b) { putU32(b, 12, kMaxGhostSamples + 1); }),
       "too many samples (120001)"},
      {"no samples", with([](std::string& b) { putU32(b, 12, 0); }), "no samples"},
      {"rate not a number", with([&](std::string& b) { putF32(b, 8, nan); }), "bad sample rate"},
      {"rate zero", with([](std::string& b) { putF32(b, 8, 0); }), "bad sample rate"},
      {"rate enormous", with([](std::string& b) { putF32(b, 8, 1e9f); }), "bad sample rate"},
      {"total not a number", with([&](std::string& b) { putF32(b, 16, nan); }), "bad total time"},
      {"total infinite", with([&](std::string& b) { putF32(b, 16, inf); }), "bad total time"},
      {"total negative", with([](std::string& b) { putF32(b, 16, -65.25f); }), "bad total time"},
      {"total past an hour", with([](std::string& b) { putF32(b, 16, 1e30f); }), "bad total time"},
      {"one bit flipped", with([](std::string& b) { b[firstPose + 100] ^= 4; }), "bad checksum"},
      {"checksum damaged", with([](std::string& b) { b[b.size() - 1] ^= 1; }), "bad checksum"},
      {"position not a number",
       with([&](std::string& b) { putF32(b, firstPose + 84 * 3 + 4, nan), reseal(b); }),
       "a pose is not a finite placement"},
      {"position infinite", with([&](std::string& b) { putF32(b, firstPose, -inf), reseal(b); }),
       "a pose is not a finite placement"},
      {"orientation not a number", with([&](std::string& b) { putF32(b, firstPose + 24, nan), reseal(b); }),
       "a pose is not a finite placement"},
      {"orientation of zero length", with([](std::string& b) {
         // Clears the four orientation floats of the first sample's second node, at 12, 16, 20 and
         // 24 bytes into it. Zeros are finite, so a check for finite numbers alone would let this
         // through to a division by zero length.
         for (size_t q = 12; q < 28; q += 4) putF32(b, firstPose + 28 + q, 0);
         // With the old checksum the case would end at "bad checksum" and never reach the pose
         // check.
         reseal(b);
       }),
       "a pose is not a finite placement"},
      {"orientation stretched", with([](std::string& b) { putF32(b, firstPose + 24, 3), reseal(b); }),
       "a pose is not a finite placement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GhostRun run;
    std::string reason;
    EXPECT_FALSE(decodeGhostRun(c.bytes, run, reason));
    EXPECT_EQ(reason, c.reason);

    ScratchTree tree;
    // This record matches the run's 65.25 s, so the ghost cannot stay hidden merely for being
    // stale.
    writeFile(tree.recordPath(), "1:5:25");
    writeFile(tree.dataFolder() / "ghost.run", c.bytes);
    Ghost ghost;
    testing::internal::CaptureStdout();
    ghost.load(kGhostPath, "../Harrowquill2/record.txt");
    // Comparing the whole output proves that there is one line and nothing else.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Ghost file ../Harrowquill2/ghost.run ignored: ") + c.reason + "\n");
    EXPECT_FALSE(ghost.hasBest);
    ghost.showAt(3.0f);
    EXPECT_TRUE(ghost.models.empty());
  }
}

TEST(GhostFileTest, OnlyAPlainFileOfBoundedSizeIsRead) {
  ScratchTree tree;
  const auto path = tree.dataFolder() / "ghost.run";
  std::string huge = encodeGhostRun(sampleRun());
  // The padding is zeros after a valid run. Getting "too large" instead of "bytes after the end"
  // shows that size is judged before content.
  huge.resize(kMaxGhostFileBytes + 1);
  writeFile(path, huge);
  GhostRun run;
  std::string reason;
  EXPECT_FALSE(readGhostFile(path.c_str(), run, reason));
  EXPECT_EQ(reason, "too large");

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(readGhostFile(path.c_str(), run, reason));
  EXPECT_EQ(reason, "not a plain file");

  std::filesystem::remove(path);
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
  // blocks would hang the test rather than fail it.
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  EXPECT_FALSE(readGhostFile(path.c_str(), run, reason)) << "and no wait for a writer";
  EXPECT_EQ(reason, "not a plain file");

  std::filesystem::remove(path);
  EXPECT_FALSE(readGhostFile(path.c_str(), run, reason));
  // The reason still held "not a plain file" from the call before, so the reader must clear it.
  // False with an empty reason is how a caller tells an absent file from a bad one.
  EXPECT_EQ(reason, "") << "no ghost file is no fault";
}

TEST(GhostFileTest, TheLargestRunLoadsAndOneSampleMoreIsRefused) {
  GhostRun largest = sampleRun();
  largest.samples.resize(kMaxGhostSamples, largest.samples.back());
  ScratchTree tree;
  const auto path = tree.dataFolder() / "ghost.run";
  std::string error, reason;
  ASSERT_TRUE(writeGhostFile(path.c_str(), largest, error)) << error;
  // Ties the two limits together: the byte limit must equal header, 120000 samples of 84 bytes and
  // checksum. Changing the sample layout or one limit alone fails here.
  EXPECT_EQ(std::filesystem::file_size(path), kMaxGhostFileBytes);
  GhostRun read;
  EXPECT_TRUE(readGhostFile(path.c_str(), read, reason)) << reason;
  EXPECT_EQ(read.samples.size(), kMaxGhostSamples);

  GhostRun tooLong = largest;
  tooLong.samples.push_back(largest.samples.back());
  EXPECT_FALSE(decodeGhostRun(encodeGhostRun(tooLong), read, reason));
  EXPECT_EQ(reason, "too many samples (120001)");
  // The writer does not enforce the cap; the refusal comes on reading. There the size check comes
  // first, so the file gives "too large" where the same bytes in memory give the sample count.
  ASSERT_TRUE(writeGhostFile(path.c_str(), tooLong, error)) << error;
  EXPECT_FALSE(readGhostFile(path.c_str(), read, reason));
  EXPECT_EQ(reason, "too large");
}

// Written orientations have unit length to float rounding; a length off by more than a hundredth is damage.
TEST(GhostFileTest, AnOrientationFarFromUnitLengthIsRefused) {
  // The lengths lie close to both sides of the hundredth allowed. They also tell length from
  // squared length: 0.992 is off by 0.008, but its square, about 0.984, is off by 0.016 and would
  // be refused.
  const struct {
    float length;
    bool loads;
  } cases[] = {{0.992f, true}, {1.008f, true}, {0.985f, false}, {1.015f, false}, {1.3f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    GhostRun run = sampleRun();
    glm::quat& orientation = run.samples[2][1].orientation;
    // Scaling all four components changes the length but not the turn. The checksum is computed
    // afterwards and fits, so only the length check can refuse the run.
    orientation = orientation * c.length;
    GhostRun read;
    std::string reason;
    EXPECT_EQ(decodeGhostRun(encodeGhostRun(run), read, reason), c.loads) << reason;
    if (c.loads) {
      EXPECT_NEAR(glm::length(read.samples[2][1].orientation), 1.0f, 1e-6f) << "and is made unit";
    }
  }
}

TEST(GhostFileTest, AGhostIsShownOnlyAgainstTheRecordItSet) {
  struct Case {
    const char* record;  // null: no record file
    bool shown;
  };
  // The run's total time is 65.25 s: the record "1:5:25".
  const Case cases[] = {{"1:5:25", true}, {"1:5:24", false}, {"1:5:26", false},
                        {"0:0:0", false}, {"junk", false},   {nullptr, false}};
  // The records one hundredth below and above must both hide the ghost, so the times have to be
  // equal, not merely close or better.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record ? c.record : "no record file");
    ScratchTree tree;
    if (c.record) writeFile(tree.recordPath(), c.record);
    writeFile(tree.dataFolder() / "ghost.run", encodeGhostRun(sampleRun()));
    Ghost ghost;
    testing::internal::CaptureStdout();
    ghost.load(kGhostPath, "../Harrowquill2/record.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a stale ghost is no fault";
    EXPECT_EQ(ghost.hasBest, c.shown);
    // At 30 samples a second this is exactly the time of the second sample, so no blending blurs
    // the comparison below.
    ghost.showAt(1.0f / 30);
    EXPECT_EQ(ghost.models.size(), c.shown ? 3u : 0u);
    if (c.shown) {
      // Column 3 of the matrix is the translation. Node 2 of sample 1 stands at about (0.5, 0.13,
      // -3.5).
      EXPECT_EQ(glm::vec3(ghost.models[2][3]), sampleRun().samples[1][2].position);
    }
  }
  ScratchTree tree;
  // The record would fit the sample run, so only the absent ghost file keeps hasBest false.
  writeFile(tree.recordPath(), "1:5:25");
  Ghost ghost;
  testing::internal::CaptureStdout();
  ghost.load(kGhostPath, "../Harrowquill2/record.txt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no ghost file: the game as before";
  EXPECT_FALSE(ghost.hasBest);
}

}  // namespace
