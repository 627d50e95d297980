// Guards the race against a ghost that leaks into it: a recorded or shown ghost that changes any matrix
// of the scooter or the camera, the race clock or any line on the console; and guards the ghost against
// a run that is not saved with the record, whose last pose is not the finish, whose time is not the
// record's, or that a new race does not start over from time 0.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/ghost.h"
#include "game/ghost_file.h"
#include "game/record_file.h"
#include "support/game_world.h"

using namespace game_world;

namespace {

constexpr double kLap = 6.3;
constexpr double kTotal = 12.71;

// What a frame leaves behind that a ghost could disturb.
struct FrameTrace {
  std::string printed;
  std::vector<Matrix4> models;
  Matrix4 camera;
  float lastTime = 0.0f;
  bool operator==(const FrameTrace& o) const {
    return printed == o.printed && models == o.models && camera == o.camera && lastTime == o.lastTime;
  }
};

FrameTrace frameTraced(double t) {
  FrameTrace trace;
  trace.printed = frameAt(t);
  for (const SceneNode* n : vehicle().nodes) trace.models.push_back(n->model);
  trace.camera = *vehicle().camera->matrix;
  trace.lastTime = raceClock().lastTime;
  return trace;
}

// Once round the course's middle and back, as the lap count needs before a pass through the gate counts;
// the scooter itself stays where it is.
void goRoundTheCourse() {
  LapProgress& lap = raceClock().lapProgress;
  const glm::vec3 at = position(node(kWheels));
  const glm::vec2 offset = glm::vec2(at.x, at.z) - lap.middle;
  for (int i = 1; i <= 36; ++i) {
    const float a = 2 * static_cast<float>(M_PI) * static_cast<float>(i) / 36;
    const glm::vec2 p = lap.middle + glm::vec2(offset.x * std::cos(a) - offset.y * std::sin(a),
                                               offset.x * std::sin(a) + offset.y * std::cos(a));
    lap.follow(glm::vec3(p.x, at.y, p.y));
  }
}

// A race at uneven frame times, none longer than the steps a frame may make: the scooter turns on the spot,
// is moved through the gate twice, and the second pass sets the record. Ends with a new race by R.
std::vector<FrameTrace> scriptedRace(Ghost* ghost) {
  resetWorld();
  moveScooter(kGateX, 0, 0);
  raceClock().ghost = ghost;
  std::vector<FrameTrace> traces;
  double t = 0;
  traces.push_back(frameTraced(t));
  press('A');
  for (int i = 0; i < 40; ++i) traces.push_back(frameTraced(t += (i % 3 == 0 ? 0.041 : 0.013)));
  release('A');
  for (t += 0.15; t < kLap; t += 0.17) traces.push_back(frameTraced(t));
  goRoundTheCourse();
  moveScooter(0, 0, -7.5f);
  traces.push_back(frameTraced(t = kLap));
  moveScooter(0, 0, 7.5f);
  for (t += 0.14; t < kTotal; t += 0.13) traces.push_back(frameTraced(t));
  goRoundTheCourse();
  moveScooter(0, 0, -7.5f);
  traces.push_back(frameTraced(t = kTotal));
  for (int i = 0; i < 3; ++i) traces.push_back(frameTraced(t += 0.02));
  press('R');
  traces.push_back(frameTraced(t += 0.02));
  release('R');
  traces.push_back(frameTraced(t += 0.02));
  traces.push_back(frameTraced(t = 0.02));
  return traces;
}

class GhostRaceTest : public testing::Test {
 protected:
  void TearDown() override {
    raceClock().ghost = nullptr;
    glfw2::stopInjecting();
  }
};

TEST_F(GhostRaceTest, ARecordedAndShownGhostChangesNothingOfTheRace) {
  std::vector<FrameTrace> without, with;
  {
    ScratchTree tree;
    std::ofstream(tree.recordPath()) << "0:0:0";
    without = scriptedRace(nullptr);
    EXPECT_FALSE(std::filesystem::exists(tree.dataFolder() / "ghost.run")) << "no ghost: no ghost file";
  }
  {
    ScratchTree tree;
    std::ofstream(tree.recordPath()) << "0:0:0";
    Ghost ghost;
    // An earlier best run to race against, so that showing runs in every frame too.
    ghost.best.totalTime = 20;
    ghost.best.samples.assign(2, poseOfVehicle(vehicle()));
    ghost.hasBest = true;
    with = scriptedRace(&ghost);
  }
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_TRUE(with[i] == without[i]) << "frame " << i;
  EXPECT_NE(without[without.size() - 7].printed.find("NEW RECORD!"), std::string::npos)
      << "the script sets a record";
}

TEST_F(GhostRaceTest, TheRecordRunIsSavedEndingAtTheFinishAndANewRaceStartsItAtTimeZero) {
  ScratchTree tree;
  std::ofstream(tree.recordPath()) << "0:0:0";
  Ghost ghost;
  resetWorld();
  moveScooter(kGateX, 0, 0);
  const GhostPose start = poseOfVehicle(vehicle());
  std::vector<FrameTrace> traces = scriptedRace(&ghost);
  const FrameTrace& finish = traces[traces.size() - 7];
  ASSERT_NE(finish.printed.find("NEW RECORD!"), std::string::npos) << finish.printed;

  GhostRun saved;
  std::string reason;
  ASSERT_TRUE(readGhostFile((tree.dataFolder() / "ghost.run").c_str(), saved, reason)) << reason;
  RaceTime record;
  ASSERT_TRUE(readRecordFile(tree.recordPath().c_str(), record));
  const RaceTime ghostTime = splitRaceTime(saved.totalTime);
  EXPECT_EQ(std::vector<int>({ghostTime.minutes, ghostTime.seconds, ghostTime.hundredths}),
            std::vector<int>({record.minutes, record.seconds, record.hundredths}));
  // The race clock at the finish: the first step of the frame that crossed the gate, which may hold a
  // step and a part of the next.
  EXPECT_NEAR(saved.totalTime, static_cast<float>(kTotal), 2 * kStepSeconds);
  EXPECT_LE(saved.totalTime, static_cast<float>(kTotal));
  EXPECT_EQ(saved.samples.size(), static_cast<size_t>(std::ceil(saved.totalTime * 30)) + 1);
  for (size_t n = 0; n < kGhostNodes; ++n) {
    EXPECT_LT(glm::distance(saved.samples.back()[n].position, glm::vec3(finish.models[n][3])), 1e-5f)
        << "the last pose is the scooter at the finish, node " << n;
    EXPECT_LT(glm::distance(saved.samples.front()[n].position, start[n].position), 1e-5f)
        << "the first pose is the start, node " << n;
  }
  // Half way through the first second the scooter had turned on the spot: the samples follow it.
  EXPECT_GT(std::fabs(glm::dot(saved.samples[15][0].orientation, start[0].orientation) - 1.0f), 1e-4f);

  // After R the race is new and the ghost of the record just set stands at its start.
  EXPECT_TRUE(ghost.hasBest);
  EXPECT_FLOAT_EQ(ghost.best.totalTime, saved.totalTime);
  EXPECT_EQ(raceClock().lastTime, 0.02f);
  // Shown where the scooter is drawn: a step behind the race clock, plus the time not yet stepped.
  EXPECT_EQ(raceClock().raceSteps, 1);
  const GhostPose shown = ghost.best.poseAt(raceClock().pendingTime);
  ASSERT_EQ(ghost.models.size(), 3u);
  for (size_t n = 0; n < kGhostNodes; ++n)
    EXPECT_LT(glm::distance(glm::vec3(ghost.models[n][3]), shown[n].position), 1e-5f);
  EXPECT_EQ(ghost.recorder.run.samples.size(), 1u) << "recording started over with the new race";
}

}  // namespace
