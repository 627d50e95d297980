// Guards against a game that cannot be won, or won differently at another frame rate: a course with a spot
// the scooter cannot pass, a gap it cannot cross, a floor test that drops it through the road, a flip that
// does not land, a finish gate that does not count the laps or counts a shuttle through it as laps, and a
// record that a slower race overwrites. A bot drives the shipped course through the same key path as a player
// (injected GLFW key states, frame after frame of Scene::update) and must finish two laps without a crash,
// twice: the second, slower race must leave the record alone.
#include "support/driving_bot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame_clock.h"
#include "game/lap_progress.h"
#include "game/player_vehicle.h"
#include "platform/config.h"
#include "platform/glfw2/glfw2.h"
#include "scene/course_assembly.h"
#include "scene/scene.h"
#include "scene/scene_node.h"
#include "support/bot_keys.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kRaceLimit = 8 * 60;  // seconds; two good laps take well under three minutes

std::string shipped(const char* folder) {
  return std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/" + folder + "/";
}

// The game's working folder and data folder in a scratch tree, so the real record is never touched.
class ScratchTree {
 public:
  ScratchTree() {
    char name[] = "/tmp/hq-bot-XXXXXX";
    root_ = mkdtemp(name);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "Harrowquill2");
    previous_ = fs::current_path();
    fs::current_path(root_ / "bin");
  }
  ~ScratchTree() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path recordPath() const { return root_ / "Harrowquill2" / "record.txt"; }

 private:
  fs::path root_;
  fs::path previous_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped course as the game builds it, without GL.
struct World {
  Scene* scene = nullptr;
  PlayerVehicle* vehicle = nullptr;
  FrameClock clock;
};

World& world() {
  static World* w = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    config().modelFolder = shipped("models");
    config().soundFolder = shipped("sounds");
    auto* built = new World();
    built->scene = buildCourseScene(CourseTextures{}, kWidth, kHeight);
    built->vehicle = static_cast<PlayerVehicle*>(built->scene->group("rollerman"));
    return built;
  }();
  return *w;
}

struct RaceResult {
  std::string output;
  int frames = 0;
  int gateCrossings = 0;  // times the axle went through the finish sheet, either way
  bool finished = false;
  bool crashed = false;
  long progress = 0;  // points of the reference line passed
  int flips = 0;
  float worstOffset = 0.0f;  // farthest from the line, world units
  glm::vec3 stoppedAt = glm::vec3(0.0f);
  float raceTime = 0.0f;  // the race clock where it stopped
};

void nextFrame(double seconds = kFrame) {
  glfw2::injectTime(glfw2::injectedInput().time + seconds);
  World& w = world();
  w.scene->update(w.clock, kWidth, kHeight);
}

// Presses and lets go of R: a new race, as the player starts one.
void startNewRaceByKey() {
  glfw2::injectKey('R', true);
  nextFrame();
  glfw2::injectKey('R', false);
  nextFrame();
}

// The finish sheet stands across the start straight, 4.9 units behind the axle's start.
constexpr float kGateZ = 2.385f;
constexpr float kStartStraightHalfWidth = 5.0f;

bool behindTheGate(const glm::vec3& axle) {
  return axle.z > kGateZ;
}
bool onTheStartStraight(const glm::vec3& axle) {
  return std::fabs(axle.x) < kStartStraightHalfWidth + 1.0f && std::fabs(axle.z) < 100.0f;
}

// Drives until the race is finished or the scooter crashed, or until the bot has passed `points` points
// of its line, with frames of the given lengths in turn; prints nothing itself.
// The bot's hands: keys, or a gamepad.
using Hands = void (*)(const driving_bot::Keys&);

RaceResult race(driving_bot::DrivingBot& bot, const std::vector<double>& frames, long points = -1,
                Hands hold = driving_bot::holdKeys) {
  World& w = world();
  RaceResult result;
  bot.restart();
  testing::internal::CaptureStdout();
  double elapsed = 0;
  while (elapsed < kRaceLimit && !w.clock.finished && !w.vehicle->crashed &&
         (points < 0 || bot.progress() < points)) {
    const double frameSeconds = frames[static_cast<size_t>(result.frames) % frames.size()];
    elapsed += frameSeconds;
    glm::vec3 before(w.vehicle->nodes[0]->model[3]);
    driving_bot::View view =
        driving_bot::viewBefore(*w.vehicle, w.clock, glfw2::injectedInput().time + frameSeconds);
    hold(bot.drive(view));
    nextFrame(frameSeconds);
    ++result.frames;
    glm::vec3 after(w.vehicle->nodes[0]->model[3]);
    if (onTheStartStraight(after) && behindTheGate(before) != behindTheGate(after)) ++result.gateCrossings;
  }
  hold(driving_bot::Keys{});
  result.output = testing::internal::GetCapturedStdout();
  result.finished = w.clock.finished;
  result.crashed = w.vehicle->crashed;
  result.progress = bot.progress();
  result.flips = bot.flipsDone();
  result.worstOffset = bot.worstOffset();
  result.stoppedAt = glm::vec3(w.vehicle->nodes[0]->model[3]);
  result.raceTime = w.clock.raceTime();
  return result;
}

RaceResult race(driving_bot::DrivingBot& bot, double frameSeconds = kFrame, long points = -1,
                Hands hold = driving_bot::holdKeys) {
  return race(bot, std::vector<double>{frameSeconds}, points, hold);
}

// The text after label up to the line end, or empty.
std::string lineAfter(const std::string& output, const std::string& label) {
  size_t at = output.find(label);
  if (at == std::string::npos) return "";
  size_t from = at + label.size();
  return output.substr(from, output.find('\n', from) - from);
}

std::string describe(const RaceResult& r, const driving_bot::DrivingBot& bot) {
  std::ostringstream text;
  text << "after " << r.frames << " frames, " << r.progress << " points of the line passed (lap "
       << r.progress / static_cast<long>(bot.pointsPerLap()) + 1 << ", "
       << (r.progress % static_cast<long>(bot.pointsPerLap())) * 2 << " units into it), wheels at ("
       << r.stoppedAt.x << ", " << r.stoppedAt.y << ", " << r.stoppedAt.z << ")"
       << (r.crashed ? ", crashed" : "") << (r.finished ? ", finished" : "") << "\noutput:\n"
       << r.output;
  return text.str();
}

class DrivingBotTest : public testing::Test {
 protected:
  void SetUp() override {
    World& w = world();
    glfw2::stopInjecting();
    glfw2::injectTime(0);
    glfw2::injectedInput().active = true;
    w.vehicle->reset();
    w.clock = FrameClock{};
  }
  void TearDown() override { glfw2::stopInjecting(); }
};

TEST_F(DrivingBotTest, TwoLapsOfTheShippedCourseSetARecordThatASlowerRaceKeeps) {
  ScratchTree tree;
  std::ofstream(tree.recordPath()) << "0:0:0";
  driving_bot::DrivingBot fast(driving_bot::readCoursePath(shipped("models") + "course_path.txt"));
  ASSERT_GT(fast.pointsPerLap(), 900u);

  RaceResult first = race(fast);
  ASSERT_TRUE(first.finished) << describe(first, fast);
  ASSERT_FALSE(first.crashed) << describe(first, fast);
  std::string lap = lineAfter(first.output, "Lap Time: ");
  std::string total = lineAfter(first.output, "Total time: ");
  std::printf(
      "first race: lap %s, total %s; %d frames at 60 per second, %d flips, at most %.2f units "
      "off the line\n",
      lap.c_str(), total.c_str(), first.frames, first.flips, first.worstOffset);
  // Four flips a lap, and the whole line driven: the gate stands a few units before the start.
  EXPECT_EQ(first.flips, 8);
  EXPECT_GT(first.progress, 2 * static_cast<long>(fast.pointsPerLap()) - 6);
  ASSERT_FALSE(lap.empty()) << first.output;
  ASSERT_FALSE(total.empty()) << first.output;
  EXPECT_LT(first.output.find("Lap Time: "), first.output.find("Total time: "));
  EXPECT_NE(first.output.find("NEW RECORD! Time has been saved to 'record.txt'"), std::string::npos)
      << first.output;
  EXPECT_EQ(first.output.find("old record: "), std::string::npos) << "0:0:0 is no record";
  EXPECT_EQ(first.output, "Lap Time: " + lap + "\nTotal time: " + total +
                              "\nNEW RECORD! Time has been saved to 'record.txt'");
  EXPECT_EQ(readFile(tree.recordPath()), total);
  EXPECT_TRUE(world().clock.newRecord);

  startNewRaceByKey();
  driving_bot::Tuning easy;
  easy.speedLimit = 0.8f;
  driving_bot::DrivingBot slow(driving_bot::readCoursePath(shipped("models") + "course_path.txt"), easy);
  RaceResult second = race(slow);
  ASSERT_TRUE(second.finished) << describe(second, slow);
  ASSERT_FALSE(second.crashed) << describe(second, slow);
  std::string slowTotal = lineAfter(second.output, "Total time: ");
  std::printf("second race: lap %s, total %s\n", lineAfter(second.output, "Lap Time: ").c_str(),
              slowTotal.c_str());
  EXPECT_EQ(lineAfter(second.output, "old record: "), total);
  EXPECT_EQ(second.output.find("NEW RECORD!"), std::string::npos) << second.output;
  EXPECT_EQ(readFile(tree.recordPath()), total);
  EXPECT_FALSE(world().clock.newRecord);
}

// A loop on the start straight that turns round ahead of the start and behind the gate: two legs either
// side of the middle line, joined by hairpins. Each round crosses the gate twice, once each way, and goes
// round nothing. It begins at the start, facing the way the course runs, and has a point every 2 units.
std::vector<glm::vec3> shuttlePath() {
  constexpr float kLeg = 2.5f;  // each leg this far to the side of the middle line; the hairpins' radius
  constexpr float kAhead = -16.0f;
  constexpr float kBehind = 18.0f;
  constexpr float kStartZ = -2.5f;
  constexpr float kFloorY = -2.2f;
  constexpr float kPi = static_cast<float>(M_PI);
  // A fine outline first: ahead on the left leg, round to the right leg, back past the gate, round again.
  std::vector<glm::vec2> outline;
  for (float z = kStartZ; z > kAhead; z -= 0.1f) outline.emplace_back(-kLeg, z);
  for (float a = 0; a < kPi; a += 0.01f)
    outline.emplace_back(-kLeg * std::cos(a), kAhead - kLeg * std::sin(a));
  for (float z = kAhead; z < kBehind; z += 0.1f) outline.emplace_back(kLeg, z);
  for (float a = 0; a < kPi; a += 0.01f)
    outline.emplace_back(kLeg * std::cos(a), kBehind + kLeg * std::sin(a));
  for (float z = kBehind; z > kStartZ; z -= 0.1f) outline.emplace_back(-kLeg, z);
  std::vector<glm::vec3> points{glm::vec3(outline[0].x, kFloorY, outline[0].y)};
  float along = 0;
  for (size_t i = 1; i < outline.size(); ++i) {
    along += glm::distance(outline[i - 1], outline[i]);
    if (along < driving_bot::DrivingBot::kPointSpacing) continue;
    points.emplace_back(outline[i].x, kFloorY, outline[i].y);
    along = 0;
  }
  return points;
}

// Guards against the fake race: a scooter that turns round at the start and crosses the gate again and
// again, the lap sign's three seconds apart, finished the race in seconds and stored that as the record.
// Shuttling through the gate must count nothing; the two laps driven after it count as ever.
TEST_F(DrivingBotTest, BackAndForthThroughTheGateCountsNoLapButTheLapsAfterItDo) {
  ScratchTree tree;
  std::ofstream(tree.recordPath()) << "0:0:0";
  constexpr long kRounds = 4;
  driving_bot::Tuning hairpins;
  hairpins.speedLimit = 0.035f;  // turns 2 units round at most: the hairpins take 2.5, the deck is 10 wide
  driving_bot::DrivingBot shuttle(shuttlePath(), hairpins);
  RaceResult shuttling = race(shuttle, kFrame, kRounds * static_cast<long>(shuttle.pointsPerLap()));
  ASSERT_FALSE(shuttling.crashed) << describe(shuttling, shuttle);
  EXPECT_GE(shuttling.gateCrossings, 2 * kRounds) << describe(shuttling, shuttle);
  // Further apart than the lap sign's three seconds, which would hide a counted pass.
  EXPECT_GT(shuttling.frames * kFrame / shuttling.gateCrossings, 3.0);
  EXPECT_EQ(shuttling.output, "");
  EXPECT_FALSE(world().clock.finished);
  EXPECT_EQ(world().clock.laps, 0);
  EXPECT_EQ(readFile(tree.recordPath()), "0:0:0");
  std::printf("shuttling: %d gate crossings in %.1f s, nothing counted\n", shuttling.gateCrossings,
              shuttling.frames * kFrame);

  // The shuttle ends beside the start, where the course's own line begins.
  driving_bot::DrivingBot driver(driving_bot::readCoursePath(shipped("models") + "course_path.txt"));
  RaceResult laps = race(driver);
  ASSERT_TRUE(laps.finished) << describe(laps, driver);
  std::string lap = lineAfter(laps.output, "Lap Time: ");
  std::string total = lineAfter(laps.output, "Total time: ");
  EXPECT_EQ(laps.output, "Lap Time: " + lap + "\nTotal time: " + total +
                             "\nNEW RECORD! Time has been saved to 'record.txt'");
  EXPECT_EQ(readFile(tree.recordPath()), total);
}

// The lap count follows the scooter's bearing from the middle of the floor: the shipped course must go
// once round that middle, and keep well away from it.
TEST_F(DrivingBotTest, TheCourseGoesOnceRoundTheMiddleOfItsFloor) {
  std::vector<glm::vec3> line = driving_bot::readCoursePath(shipped("models") + "course_path.txt");
  ASSERT_GT(line.size(), 900u);
  LapProgress lap;
  lap.startAt(floorMiddle(*world().vehicle->floor), line[0]);
  float nearest = 1e30f;
  for (size_t i = 1; i <= line.size(); ++i) {
    const glm::vec3& p = line[i % line.size()];
    lap.follow(p);
    nearest = std::min(nearest, glm::distance(glm::vec2(p.x, p.z), lap.middle));
  }
  EXPECT_NEAR(lap.driven, 2 * M_PI, 1e-3);
  EXPECT_GT(nearest, 50.0f) << "middle at (" << lap.middle.x << ", " << lap.middle.y << ")";
}

// The world moves in fixed steps whatever the frame rate: the same race at a slow machine's 20 frames a
// second, at a fast graphics card's 2000 (where a flip once never ended), and at uneven frames. The keys
// hold for each frame's steps, so the bot's control is coarser at low rates; it keeps to the same pace.
TEST_F(DrivingBotTest, TheSameRaceAtEveryFrameRate) {
  ScratchTree tree;
  std::ofstream(tree.recordPath()) << "0:0:0";
  struct Pace {
    const char* name;
    std::vector<double> frames;
  };
  const Pace paces[] = {
      {"20", {1.0 / 20}},     {"30", {1.0 / 30}},     {"60", {1.0 / 60}},
      {"144", {1.0 / 144}},   {"240", {1.0 / 240}},   {"500", {1.0 / 500}},
      {"1000", {1.0 / 1000}}, {"2000", {1.0 / 2000}}, {"5 and 30 ms", {0.005, 0.030}},
  };
  float fastest = 1e30f, slowest = 0;
  for (const Pace& pace : paces) {
    SetUp();
    driving_bot::DrivingBot bot(driving_bot::readCoursePath(shipped("models") + "course_path.txt"));
    RaceResult result = race(bot, pace.frames);
    EXPECT_TRUE(result.finished && !result.crashed) << pace.name << " fps: " << describe(result, bot);
    EXPECT_EQ(result.flips, 8) << pace.name << " fps";
    std::printf("%s fps: lap %s, total %s\n", pace.name, lineAfter(result.output, "Lap Time: ").c_str(),
                lineAfter(result.output, "Total time: ").c_str());
    fastest = std::min(fastest, result.raceTime);
    slowest = std::max(slowest, result.raceTime);
  }
  EXPECT_LE(slowest - fastest, 0.05f);
}

// The gamepad drives through the same path as the keys: the bot's commands given on a worn pad (the stick
// and triggers resting a little off their rest) race two laps exactly as its keys do, the found and gone
// lines aside.
TEST_F(DrivingBotTest, TwoLapsWithTheCommandsOnAGamepad) {
  ScratchTree tree;
  std::ofstream(tree.recordPath()) << "0:0:0";
  const std::string line = shipped("models") + "course_path.txt";
  driving_bot::DrivingBot onKeys(driving_bot::readCoursePath(line));
  RaceResult keys = race(onKeys);
  ASSERT_TRUE(keys.finished && !keys.crashed) << describe(keys, onKeys);

  std::ofstream(tree.recordPath()) << "0:0:0";
  SetUp();
  driving_bot::DrivingBot onPad(driving_bot::readCoursePath(line));
  RaceResult pad = race(onPad, kFrame, -1, driving_bot::holdPad);
  ASSERT_TRUE(pad.finished) << describe(pad, onPad);
  ASSERT_FALSE(pad.crashed) << describe(pad, onPad);
  EXPECT_EQ(pad.flips, 8);
  EXPECT_EQ(pad.output, "gamepad found: Bot Pad\n" + keys.output);
  EXPECT_EQ(pad.raceTime, keys.raceTime);
  EXPECT_EQ(pad.frames, keys.frames);
  std::printf("on a gamepad: lap %s, total %s\n", lineAfter(pad.output, "Lap Time: ").c_str(),
              lineAfter(pad.output, "Total time: ").c_str());
}

}  // namespace
