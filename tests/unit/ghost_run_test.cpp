// Guards the ghost's recording and playback against: samples taken at frame times instead of the fixed
// rate of race time (so a slow machine records a different run), a last sample that is not the pose at
// the finish, blending that picks the wrong pair of samples or turns the long way round, a clock reading
// before the start or after the finish that reads outside the samples, and a pose that does not give
// back the node's matrix; and a race that a ghost may just hold that is not kept, or whose file is refused.
#include "game/ghost_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/ghost_file.h"
#include "game/ghost_recorder.h"

namespace {

constexpr float kRate = kGhostSamplesPerSecond;

// A pose whose wheels stand at x along world x, turned by yaw degrees about world y.
GhostPose poseAt(float x, float yawDegrees = 0.0f) {
  GhostPose pose;
  for (size_t n = 0; n < pose.size(); ++n) {
    pose[n].position = glm::vec3(x, static_cast<float>(n), -2.5f);
    pose[n].orientation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  }
  return pose;
}

float yawOf(const NodePose& pose) {
  const glm::vec3 forward = pose.orientation * glm::vec3(0, 0, -1);
  return glm::degrees(std::atan2(-forward.x, -forward.z));
}

TEST(GhostPoseTest, APoseGivesBackTheMatrixOfATurnedAndMovedNode) {
  Matrix4 m = glm::translate(Matrix4(1.0f), glm::vec3(3, -1.87f, -40));
  m = glm::rotate(m, 1.1f, glm::normalize(glm::vec3(0.2f, 1, -0.4f)));
  m = glm::rotate(m, 3.0f, glm::vec3(0, 0, 1));  // upside down, as after a flip
  const Matrix4 back = matrixOfPose(poseOfMatrix(m));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(back[c][r], m[c][r], 1e-5f) << "element " << c * 4 + r;
}

TEST(GhostRunTest, PlaybackBlendsTheTwoSamplesAroundTheClockAndHoldsAtBothEnds) {
  GhostRun run;
  run.totalTime = 0.05f;  // samples at 0, 1/30 and, the last, at the finish
  run.samples = {poseAt(0, 0), poseAt(1, 90), poseAt(4, 100)};
  struct Case {
    float t;
    float x;
    float yaw;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {-1.0f, 0, 0},      {0.0f, 0, 0},      {1.0f / 60, 0.5f, 45},
      {1.0f / 30, 1, 90}, {0.04f, 2.2f, 94}, {0.05f, 4, 100},
      {100.0f, 4, 100},   {nan, 0, 0},       {std::numeric_limits<float>::infinity(), 4, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const GhostPose pose = run.poseAt(c.t);
    EXPECT_NEAR(pose[0].position.x, c.x, 1e-4f);
    EXPECT_NEAR(yawOf(pose[0]), c.yaw, 0.01f);
    EXPECT_FLOAT_EQ(pose[2].position.y, 2.0f) << "each node keeps its own pose";
  }
}

TEST(GhostRunTest, ATurnThroughTheHalfCircleGoesTheShortWay) {
  GhostRun run;
  run.totalTime = 1.0f / kRate;
  run.samples = {poseAt(0, 170), poseAt(0, -170)};
  EXPECT_NEAR(std::fabs(yawOf(run.poseAt(0.5f / kRate)[0])), 180.0f, 0.01f);
}

TEST(GhostRecorderTest, SamplesFallOnTheRateOfRaceTimeWhateverTheFrameTimes) {
  // The scooter moves 10 units a second along x; frames come unevenly, and slower than the samples.
  const float frameTimes[] = {0.0f, 0.05f, 0.06f, 0.2f, 0.21f, 0.3f};
  GhostRecorder recorder;
  for (float t : frameTimes) recorder.addFrame(t, poseAt(10 * t));
  GhostRun run;
  ASSERT_TRUE(recorder.finish(0.31f, poseAt(3.1f), run));
  EXPECT_FLOAT_EQ(run.totalTime, 0.31f);
  ASSERT_EQ(run.samples.size(), 11u) << "0, 1/30 ... 9/30, and the finish";
  for (size_t i = 0; i + 1 < run.samples.size(); ++i)
    EXPECT_NEAR(run.samples[i][0].position.x, 10.0f * static_cast<float>(i) / kRate, 1e-4f) << i;
  EXPECT_FLOAT_EQ(run.samples.back()[0].position.x, 3.1f) << "the last sample is the pose at the finish";
  EXPECT_NEAR(run.poseAt(0.305f)[0].position.x, 3.05f, 1e-4f);
}

TEST(GhostRecorderTest, AFinishOnASampleTimeIsNotKeptTwiceAndARestartForgetsTheRun) {
  GhostRecorder recorder;
  recorder.addFrame(0.0f, poseAt(0));
  recorder.addFrame(1.0f / 30, poseAt(1));
  GhostRun run;
  ASSERT_TRUE(recorder.finish(2.0f / 30, poseAt(2), run));
  EXPECT_EQ(run.samples.size(), 3u);

  recorder.restart();
  recorder.addFrame(0.0f, poseAt(7));
  ASSERT_TRUE(recorder.finish(0.01f, poseAt(8), run));
  ASSERT_EQ(run.samples.size(), 2u);
  EXPECT_FLOAT_EQ(run.samples[0][0].position.x, 7.0f);
}

// A race of the longest time a ghost may hold is kept, and the file made of it loads; a longer one is not.
TEST(GhostRecorderTest, ARaceLongerThanAGhostMayHoldIsNotKept) {
  const struct {
    float finish;
    bool kept;
  } cases[] = {{kMaxGhostSeconds, true}, {kMaxGhostSeconds + 11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finish);
    GhostRecorder recorder;
    recorder.addFrame(0.0f, poseAt(0));
    recorder.addFrame(c.finish - 1, poseAt(1));
    GhostRun run;
    EXPECT_EQ(recorder.finish(c.finish, poseAt(1), run), c.kept);
    EXPECT_LE(recorder.run.samples.size(), kMaxGhostSamples);
    if (c.kept) {
      GhostRun loaded;
      std::string reason;
      EXPECT_TRUE(decodeGhostRun(encodeGhostRun(run), loaded, reason)) << reason;
    }
  }
  GhostRun run;
  GhostRecorder never;
  EXPECT_FALSE(never.finish(10, poseAt(1), run)) << "nothing recorded: no run";
}

}  // namespace
