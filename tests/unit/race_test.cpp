// Guards the race against: a time split that rounds instead of truncating or pads with zeros, number wheels
// that show the wrong digit or sit in the wrong place, a gate pass counted twice within three seconds or
// without a lap driven since the last, a lap sign that vanishes early, a record file that is misread,
// overwritten by a slower time, created when missing, lost when it cannot be replaced, or announced as saved
// when it was not; a missing record file that does not cut the frame short; a finished view that does not
// circle or shows the record sign without a record; and a new race that leaves anything of the old one
// behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <sstream>

#include "game/lap_progress.h"
#include "game/record_file.h"
#include "support/game_world.h"

using namespace game_world;

namespace {

constexpr float kDegree = 0.0174532924f;
constexpr const char* kSaved = "NEW RECORD! Time has been saved to 'record.txt'";
constexpr const char* kNotSaved =
    "The new record could not be saved: ../Harrowquill2/record.txt is unchanged (Permission denied)\n";
constexpr const char* kNotSavedOnAFolder =
    "The new record could not be saved: ../Harrowquill2/record.txt is unchanged (Is a directory)\n";
constexpr const char* kMissing = "Error opening file ../Harrowquill2/record.txt\n";

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "element " << c * 4 + r;
}

// Once round the course's middle, the way it runs, and back to where the scooter stands: the lap that
// a pass through the gate needs. Only the lap count follows; the scooter never leaves the gate area.
void goRoundTheCourse() {
  LapProgress& lap = raceClock().lapProgress;
  ASSERT_TRUE(lap.started) << "the lap count starts in the race's first frame";
  const glm::vec3 at = position(node(kWheels));
  const glm::vec2 offset = glm::vec2(at.x, at.z) - lap.middle;
  constexpr int kSteps = 36;
  for (int i = 1; i <= kSteps; ++i) {
    float a = 2 * static_cast<float>(M_PI) * static_cast<float>(i) / kSteps;
    glm::vec2 p = lap.middle + glm::vec2(offset.x * std::cos(a) - offset.y * std::sin(a),
                                         offset.x * std::sin(a) + offset.y * std::cos(a));
    lap.follow(glm::vec3(p.x, at.y, p.y));
  }
}

size_t entryCount(const std::filesystem::path& folder) {
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator();
       ++it)
    ++count;
  return count;
}

// The scooter stands at the gate area's start; the gate is 7.5 ahead. It goes round the course first.
void enterGate() {
  goRoundTheCourse();
  moveScooter(0, 0, -7.5f);
}
void leaveGate() {
  moveScooter(0, 0, 7.5f);
}

class RaceTest : public testing::Test {
 protected:
  void SetUp() override {
    resetWorld();
    moveScooter(kGateX, 0, 0);
  }

  // Frames at rest every tenth of a second from t (exclusive) to end (exclusive), then one at end - 0.05;
  // returns what they printed. Each makes about six steps, so the race clock keeps up with the frames.
  std::string waitUntil(double end) {
    std::string printed;
    for (t_ += 0.1; t_ < end - 0.1; t_ += 0.1) printed += frameAt(t_);
    return printed + frameAt(t_ = end - 0.05);
  }
  // The frame whose one step is the race's first at or after race time `at`: the race clock is put on
  // the step before it. Returns what the frame printed.
  std::string passAt(double at) {
    raceClock().raceSteps = static_cast<long>(std::ceil(at * kStepsPerSecond)) - 1;
    raceClock().pendingTime = 0;
    return frameAt(t_ = static_cast<double>(raceClock().lastTime) + kStepSeconds);
  }
  // The first pass at `lap`, the second at `total`; returns what the second pass's frame printed.
  std::string raceWithPassesAt(double lap, double total) {
    frameAt(t_ = 0);
    waitUntil(lap);
    enterGate();
    lapOutput_ = passAt(lap);
    leaveGate();
    waitUntil(total);
    enterGate();
    return passAt(total);
  }

  double t_ = 0;
  std::string lapOutput_;
  ScratchTree tree_;  // every test runs in a folder tree of its own: the record file is never the real one
};

// --- Time split and number wheels ------------------------------------------------------------------------

TEST(RaceTimeTest, SplitTruncatesEachPart) {
  struct Case {
    float t;
    int m, s, c;
  };
  const Case cases[] = {
      {65.25f, 1, 5, 25},  {65.07f, 1, 5, 6},    {59.999f, 0, 59, 99}, {0.0f, 0, 0, 0},
      {130.6f, 2, 10, 60}, {3600.5f, 60, 0, 50}, {0.009f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    RaceTime split = splitRaceTime(c.t);
    EXPECT_EQ(split.minutes, c.m) << c.t;
    EXPECT_EQ(split.seconds, c.s) << c.t;
    EXPECT_EQ(split.hundredths, c.c) << c.t;
  }
}

TEST_F(RaceTest, NumberWheelsShowTheClockTurnedByThirtySixDegreesPerDigit) {
  struct Case {
    double t;
    std::array<int, 6> digits;  // hundredths, tenths, seconds, tens, minutes, tens of minutes
  };
  const Case cases[] = {
      {65.25, {5, 2, 5, 0, 1, 0}},   // 01:05.25
      {59.999, {9, 9, 9, 5, 0, 0}},  // 00:59.99
      {65.07, {6, 0, 5, 0, 1, 0}},   // 01:05.06: the float clock reads 65.0699997
      {754.3, {9, 2, 4, 3, 2, 1}},   // 12:34.29: the float clock reads 754.299988
      {6000.5, {0, 5, 0, 0, 0, 0}},  // 100:00.50 wraps to 00:00.50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    vehicle().raceClock = static_cast<float>(c.t);
    vehicleFrames(1, 1.0f);
    EXPECT_EQ(vehicle().timeDigits, c.digits);
    for (int i = 0; i < 6; ++i) {
      int row = i / 2;
      glm::vec3 offset(i % 2 == 0 ? 0.038f : -0.038f, 0.42f + 0.077f * static_cast<float>(row),
                       0.236f - 0.004f * static_cast<float>(row));
      Matrix4 expected = glm::rotate(glm::translate(node(kRider).model, offset),
                                     36.0f * static_cast<float>(c.digits[static_cast<size_t>(i)]) * kDegree,
                                     glm::vec3(-1, 0, 0));
      expectMatrixNear(node(kFirstNumberWheel + i).model, expected);
    }
  }
}

// --- Finish check ----------------------------------------------------------------------------------------

TEST_F(RaceTest, TheFirstPassPrintsTheLapTimeWithoutLeadingZeros) {
  struct Case {
    double t;
    const char* line;
  };
  const Case cases[] = {
      {65.25, "Lap Time: 1:5:25\n"},   // the race clock at 65.254
      {65.06, "Lap Time: 1:5:6\n"},    // at 65.064
      {59.99, "Lap Time: 0:59:99\n"},  // at 59.993
      {5.49, "Lap Time: 0:5:49\n"},    // at 5.498
  };
  for (const Case& c : cases) {
    resetWorld();
    moveScooter(kGateX, 0, 0);
    frameAt(t_ = c.t - 0.05);
    enterGate();
    EXPECT_EQ(passAt(c.t), c.line);
    EXPECT_EQ(raceClock().laps, 1);
    EXPECT_TRUE(raceClock().lapSignShown);
    EXPECT_FALSE(raceClock().finished);
  }
}

TEST_F(RaceTest, APassWithinThreeSecondsOfTheFirstDoesNotCount) {
  frameAt(t_ = 9.95);
  enterGate();
  ASSERT_EQ(passAt(10), "Lap Time: 0:10:0\n");
  // Still in the gate, and then back into it, within the three seconds.
  EXPECT_EQ(waitUntil(10.5), "");
  leaveGate();
  EXPECT_EQ(waitUntil(11.5), "");
  enterGate();
  EXPECT_EQ(waitUntil(12.9), "");
  leaveGate();
  EXPECT_EQ(raceClock().laps, 1);
  EXPECT_FALSE(raceClock().finished);
  waitUntil(14);
  enterGate();
  EXPECT_EQ(passAt(14).rfind("Total time: 0:14:1\n", 0), 0u);  // the race clock at 14.015
  EXPECT_TRUE(raceClock().finished);
}

TEST_F(RaceTest, PassesWithoutALapBetweenThemDoNotCount) {
  std::ofstream(tree_.recordPath()) << "0:0:0";
  frameAt(t_ = 0);
  // Into the gate and out again, each time long after the lap sign's three seconds, never round the course.
  for (double pass : {4.0, 8.0, 12.0, 16.0}) {
    waitUntil(pass);
    moveScooter(0, 0, -7.5f);
    EXPECT_EQ(passAt(pass), "") << pass;
    leaveGate();
  }
  EXPECT_EQ(raceClock().laps, 0);
  EXPECT_FALSE(raceClock().finished);
  waitUntil(20);
  enterGate();
  EXPECT_EQ(passAt(20), "Lap Time: 0:20:0\n");
  leaveGate();
  waitUntil(24);
  moveScooter(0, 0, -7.5f);
  EXPECT_EQ(passAt(24), "") << "the second lap was not driven";
  std::ifstream in(tree_.recordPath());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "0:0:0");
}

TEST_F(RaceTest, TheLapSignShowsSlightlyMoreThanThreeSeconds) {
  // The timer is compared after adding each step's time, so the sign is still placed in the step that
  // takes the timer past 3: 190 steps of 1/63.291 s, the pass's own among them.
  auto shown = [] {
    Matrix4 expected = glm::translate(cameraPlacement(), glm::vec3(0, 4, -10));
    return glm::distance(sign(kLapSign).model[3], expected[3]) < 1e-4f;
  };
  frameAt(t_ = 65.2);
  EXPECT_FALSE(shown());
  enterGate();
  passAt(65.25);
  EXPECT_TRUE(shown());
  leaveGate();
  int stepsShown = 1;
  for (int i = 1; i <= 250; ++i) {
    frameAt(t_ += kStepSeconds);
    ASSERT_EQ(raceClock().raceSteps, std::ceil(65.25 * kStepsPerSecond) + i) << "one step a frame";
    if (shown()) ++stepsShown;
  }
  EXPECT_EQ(stepsShown, 190);
  EXPECT_FALSE(raceClock().lapSignShown);
  EXPECT_EQ(raceClock().lapSignTimer, 0.0f);
}

TEST_F(RaceTest, SignsStandFourUpAndTenAheadOrThreeBehindTheCamera) {
  for (int i = 0; i < 20; ++i) {
    vehicle().step = 1;
    vehicle().steerLeft();
  }
  frameAt(t_ = 1);
  const Matrix4 hidden = glm::translate(cameraPlacement(), glm::vec3(0, 0, 3));
  expectMatrixNear(sign(kLapSign).model, hidden);
  expectMatrixNear(sign(kRecordSign).model, hidden);
  enterGate();
  frameAt(t_ = 1.1);
  expectMatrixNear(sign(kLapSign).model, glm::translate(cameraPlacement(), glm::vec3(0, 4, -10)));
  expectMatrixNear(sign(kRecordSign).model, glm::translate(cameraPlacement(), glm::vec3(0, 0, 3)));
}

TEST_F(RaceTest, TheSecondPassEndsTheRaceSilencesTheScooterAndPlaysTheEcho) {
  std::ofstream(tree_.recordPath()) << "0:0:0";
  press('W');
  frameAt(t_ = 0.05);
  ASSERT_FALSE(vehicle().engineSound->getIsPaused());
  release('W');
  vehicle().speed = 0;
  frameAt(t_ = 0.95);
  enterGate();
  ASSERT_EQ(passAt(1), "Lap Time: 0:1:1\n");  // the race clock at 1.011
  leaveGate();
  waitUntil(6);
  enterGate();
  size_t mark = soundMark();
  EXPECT_EQ(passAt(6), std::string("Total time: 0:6:0\n") + kSaved);
  EXPECT_TRUE(raceClock().finished);
  EXPECT_TRUE(vehicle().engineSound->getIsPaused());
  EXPECT_TRUE(vehicle().brakeSound->getIsPaused());
  EXPECT_EQ(soundsPlayedSince(mark), std::vector<std::string>{"echo.ogg"});
}

// --- Record step -----------------------------------------------------------------------------------------

TEST_F(RaceTest, TheRecordFileIsReadComparedAndReplacedOnlyByABetterTime) {
  enum Setup { kPlain, kNoFile, kReadOnly, kTemporaryTaken, kFolder };
  struct Case {
    const char* name;
    Setup setup;
    const char* stored;  // the record file's contents before the race
    double total;
    const char* printed;  // after the "Total time: " line
    const char* after;    // the record file's contents after the race; null: as before
    bool newRecord;
  };
  const Case cases[] = {
      {"no record yet", kPlain, "0:0:0", 130.6, kSaved, "2:10:60", true},
      {"slower than the record", kPlain, "2:10:50", 130.6, "old record: 2:10:50\n", nullptr, false},
      {"faster than the record", kPlain, "2:10:50", 125.29,
       "old record: 2:10:50\nNEW RECORD! Time has been saved to 'record.txt'", "2:5:29", true},
      {"as fast as the record", kPlain, "0:6:0", 6.0, "old record: 0:6:0\n", nullptr, false},
      {"empty file", kPlain, "", 130.6, kSaved, "2:10:60", true},
      {"junk", kPlain, "junk\x01\xff:3", 130.6, kSaved, "2:10:60", true},
      {"two numbers", kPlain, "2:10", 130.6, "old record: 2:10:0\n", nullptr, false},
      {"space before a colon", kPlain, "2 :10:50", 130.6, "old record: 2:0:0\n", nullptr, false},
      {"trailing text and a line end", kPlain, "2:10:50 best\n", 130.6, "old record: 2:10:50\n", nullptr,
       false},
      {"negative minutes", kPlain, "-1:0:0", 130.6, kSaved, "2:10:60", true},
      {"negative total", kPlain, "1:-70:0", 130.6, kSaved, "2:10:60", true},
      {"enormous minutes", kPlain, "99999999999:0:0", 130.6,
       "old record: 2147483647:0:0\nNEW RECORD! Time has been saved to 'record.txt'", "2:10:60", true},
      {"missing file", kNoFile, nullptr, 130.6, kMissing, nullptr, false},
      {"read-only, beaten", kReadOnly, "9:0:0", 130.6,
       "old record: 9:0:0\nThe new record could not be saved: "
       "../Harrowquill2/record.txt is unchanged (Permission denied)\n",
       nullptr, true},
      {"read-only, empty record", kReadOnly, "0:0:0", 130.6, kNotSaved, nullptr, true},
      {"read-only, not beaten", kReadOnly, "1:0:0", 130.6, "old record: 1:0:0\n", nullptr, false},
      {"old temporary name taken", kTemporaryTaken, "9:0:0", 130.6,
       "old record: 9:0:0\nNEW RECORD! Time has been saved to 'record.txt'", "2:10:60", true},
      {"record file is a folder", kFolder, nullptr, 130.6, kNotSavedOnAFolder, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchTree tree;
    resetWorld();
    moveScooter(kGateX, 0, 0);
    const auto path = tree.recordPath();
    const auto temporary = tree.dataFolder() / "record.txt.new";
    if (c.setup == kFolder)
      std::filesystem::create_directory(path);
    else if (c.setup != kNoFile)
      std::ofstream(path, std::ios::binary) << c.stored;
    if (c.setup == kReadOnly) chmod(path.c_str(), 0444);
    if (c.setup == kTemporaryTaken) std::filesystem::create_directory(temporary);

    std::string printed = raceWithPassesAt(c.total - 5, c.total);
    RaceTime split = splitRaceTime(static_cast<float>(c.total));
    std::ostringstream total;
    total << "Total time: " << split.minutes << ":" << split.seconds << ":" << split.hundredths << "\n";
    EXPECT_EQ(printed, total.str() + c.printed);
    EXPECT_TRUE(raceClock().finished);
    EXPECT_EQ(raceClock().newRecord, c.newRecord);

    if (c.setup == kNoFile) {
      EXPECT_FALSE(std::filesystem::exists(path)) << "the game never creates the record file";
    } else if (c.setup == kFolder) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    } else {
      std::ifstream in(path, std::ios::binary);
      std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(now, c.after ? c.after : c.stored);
    }
    if (c.setup == kReadOnly) {
      struct stat info {};
      stat(path.c_str(), &info);
      EXPECT_EQ(info.st_mode & 0777, 0444u) << "left read-only";
    }
    if (c.setup == kTemporaryTaken) {
      EXPECT_TRUE(std::filesystem::is_directory(temporary)) << "a folder in the way is not removed";
    }
    EXPECT_EQ(entryCount(tree.dataFolder()),
              (c.setup == kNoFile ? 0u : 1u) + (c.setup == kTemporaryTaken ? 1u : 0u))
        << "no temporary file left behind";
  }
}

// --- The record file in a hostile folder -----------------------------------------------------------------

// Guards the record step against: following a link planted under the name of its temporary file (the
// link's target was overwritten, the record replaced by the link); a leftover of an earlier crash that
// blocks every later save; a record never saved because its folder is not writable though the file is;
// a hard-linked record whose other names keep the old time; a failure line that hides the cause; and a
// reader that never ends or fills memory on a link to /dev/zero, a huge file or a FIFO.
namespace hostile {

namespace fs = std::filesystem;

constexpr const char* kStored = "9:0:0";
constexpr const char* kVictimText = "not a record";
constexpr const char* kSavedAfterOld = "old record: 9:0:0\nNEW RECORD! Time has been saved to 'record.txt'";

// What a folder holds: every name with its kind and, for a small file, its contents.
std::map<std::string, std::string> describe(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& p = entry.path();
    std::string what;
    if (fs::is_symlink(fs::symlink_status(p)))
      what = "link to " + fs::read_symlink(p).string();
    else if (fs::is_directory(p))
      what = "folder";
    else if (fs::is_fifo(p))
      what = "fifo";
    else if (fs::file_size(p) > 100)
      what = "large file";
    else {
      std::ifstream in(p, std::ios::binary);
      what = "file " + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    entries[p.filename().string()] = what;
  }
  return entries;
}

struct stat identity(const fs::path& p) {
  struct stat info {};
  lstat(p.c_str(), &info);
  return info;
}

void storeRecord(const fs::path& record, mode_t mode) {
  std::ofstream(record, std::ios::binary) << kStored;
  chmod(record.c_str(), mode);
}

enum class Identity { kReplaced, kKept };

struct Case {
  const char* name;
  void (*plant)(const fs::path& folder,
                const fs::path& victim);  // makes record.txt and what stands beside it
  mode_t folderMode;                      // 0: left as made
  const char* printed;                    // after the "Total time: " line
  const char* after;                      // record.txt's contents afterwards; null: no file to read
  Identity identity;                      // of record.txt, as lstat sees it
  mode_t recordMode;                      // of record.txt afterwards; 0: not a regular file
  bool newRecord;
  const char* changedToo;   // another name whose contents must now be the new time
  bool permissionBitsOnly;  // root ignores what this case relies on
};

const Case kCases[] = {
    {"link planted at the old temporary name",
     [](const fs::path& folder, const fs::path& victim) {
       storeRecord(folder / "record.txt", 0640);
       fs::create_symlink(victim, folder / "record.txt.new");
     },
     0, kSavedAfterOld, "2:10:60", Identity::kReplaced, 0640, true, nullptr, false},
    {"links planted at other likely names",
     [](const fs::path& folder, const fs::path& victim) {
       storeRecord(folder / "record.txt", 0644);
       for (const char* name : {"record.txt.tmp", "record.txt~", ".record.txt.swp",
                                "record.txt.new-000000000000", "record.txt.new.tmp", "record.tmp"})
         fs::create_symlink(victim, folder / name);
     },
     0, kSavedAfterOld, "2:10:60", Identity::kReplaced, 0644, true, nullptr, false},
    {"leftovers of earlier crashes",
     [](const fs::path& folder, const fs::path&) {
       storeRecord(folder / "record.txt", 0644);
       std::ofstream(folder / "record.txt.new") << "1:1:1";
       chmod((folder / "record.txt.new").c_str(), 0444);
       std::ofstream(folder / "record.txt.new-k2j3h4g5f6d7") << "1:2:3";
       fs::create_directory(folder / "record.txt.new-abcdefghijkl");
     },
     0, kSavedAfterOld, "2:10:60", Identity::kReplaced, 0644, true, nullptr, false},
    {"writable record in a folder nobody may write to",
     [](const fs::path& folder, const fs::path&) { storeRecord(folder / "record.txt", 0666); }, 0555,
     kSavedAfterOld, "2:10:60", Identity::kKept, 0666, true, nullptr, true},
    {"hard-linked record",
     [](const fs::path& folder, const fs::path&) {
       storeRecord(folder / "record.txt", 0600);
       fs::create_hard_link(folder / "record.txt", folder / "record-backup.txt");
     },
     0, kSavedAfterOld, "2:10:60", Identity::kKept, 0600, true, "record-backup.txt", false},
    {"read-only record",
     [](const fs::path& folder, const fs::path&) { storeRecord(folder / "record.txt", 0444); }, 0,
     "old record: 9:0:0\nThe new record could not be saved: ../Harrowquill2/record.txt is unchanged "
     "(Permission denied)\n",
     kStored, Identity::kKept, 0444, true, nullptr, false},
    {"link to /dev/zero",
     [](const fs::path& folder, const fs::path&) { fs::create_symlink("/dev/zero", folder / "record.txt"); },
     0, "The new record could not be saved: ../Harrowquill2/record.txt is unchanged (not a regular file)\n",
     nullptr, Identity::kKept, 0, true, nullptr, false},
    {"a record behind a megabyte of blanks",
     [](const fs::path& folder, const fs::path&) {
       std::ofstream(folder / "record.txt", std::ios::binary) << std::string(1 << 20, ' ') << "1:0:0";
     },
     0, "Error opening file ../Harrowquill2/record.txt\n", nullptr, Identity::kKept, 0, false, nullptr,
     false},
    {"FIFO without a writer",
     [](const fs::path& folder, const fs::path&) { mkfifo((folder / "record.txt").c_str(), 0644); }, 0,
     "The new record could not be saved: ../Harrowquill2/record.txt is unchanged (not a regular file)\n",
     nullptr, Identity::kKept, 0, true, nullptr, false},
};

class RecordFolderTest : public RaceTest, public testing::WithParamInterface<Case> {};

TEST_P(RecordFolderTest, TheRecordIsSavedOrReportedAndNothingElseChanges) {
  const Case& c = GetParam();
  if (c.permissionBitsOnly && geteuid() == 0)
    GTEST_SKIP() << "running as root, which may write to any folder whatever its mode bits";
  const fs::path folder = tree_.dataFolder();
  const fs::path record = tree_.recordPath();
  const fs::path victim = folder.parent_path() / "victim.txt";
  std::ofstream(victim) << kVictimText;
  c.plant(folder, victim);
  if (c.folderMode) chmod(folder.c_str(), c.folderMode);
  const auto before = describe(folder);
  const struct stat old = identity(record);

  alarm(20);  // a reader that waits on the FIFO or reads /dev/zero for ever ends the test here
  const std::string printed = raceWithPassesAt(125.6, 130.6);
  alarm(0);
  chmod(folder.c_str(), 0755);

  EXPECT_EQ(printed, std::string("Total time: 2:10:60\n") + c.printed);
  EXPECT_EQ(raceClock().newRecord, c.newRecord);
  const struct stat now = identity(record);
  EXPECT_EQ(now.st_mode & S_IFMT, old.st_mode & S_IFMT) << "record.txt is still what it was";
  if (c.identity == Identity::kKept)
    EXPECT_EQ(now.st_ino, old.st_ino) << "record.txt keeps its identity";
  else
    EXPECT_NE(now.st_ino, old.st_ino) << "record.txt is a new file, so a crash could not have cut it short";
  if (c.recordMode) {
    EXPECT_EQ(now.st_mode & 07777, c.recordMode);
  }
  if (c.after) {
    std::ifstream in(record, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.after);
  }

  auto after = describe(folder);
  if (c.changedToo) {
    EXPECT_EQ(after[c.changedToo], std::string("file ") + c.after)
        << "every name of the record shows the new time";
    after[c.changedToo] = before.at(c.changedToo);
  }
  after["record.txt"] = before.at("record.txt");
  EXPECT_EQ(after, before) << "nothing was left behind, removed or written through beside the record";
  std::ifstream in(victim);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kVictimText)
      << "no link was followed";
}

INSTANTIATE_TEST_SUITE_P(HostileFolders, RecordFolderTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           std::string name;
                           bool wordStart = true;
                           for (const char* p = param.param.name; *p; ++p) {
                             const unsigned char letter = static_cast<unsigned char>(*p);
                             if (std::isalnum(letter))
                               name += static_cast<char>(wordStart ? std::toupper(letter) : letter);
                             wordStart = !std::isalnum(letter);
                           }
                           return name;
                         });

}  // namespace hostile

TEST_F(RaceTest, AMissingRecordFileCutsTheFinishingFrameShort) {
  raceClock().showFps = true;
  frameAt(t_ = 0);
  waitUntil(2);
  enterGate();
  passAt(2);
  leaveGate();
  waitUntil(7);
  press(glfw2::key::f10);
  frameAt(t_ = 7.125);
  release(glfw2::key::f10);
  enterGate();
  const Matrix4 lapSign = sign(kLapSign).model;
  // The record step fails: no sign placement, no key commands, no frame-rate line in this frame.
  std::string printed = passAt(7.25);
  EXPECT_EQ(printed.find(kMissing), printed.size() - std::string(kMissing).size()) << printed;
  EXPECT_EQ(printed.find("fps: "), std::string::npos);
  EXPECT_EQ(sign(kLapSign).model, lapSign);
  EXPECT_TRUE(config().bloom) << "the released F10 waits";
  EXPECT_TRUE(raceClock().finished);
  // The next frame is a finished-race frame and does the rest.
  printed = frameAt(t_ += 0.125);
  EXPECT_EQ(printed, "bloom off\nfps: 8\n");
}

// --- Finished race and new race --------------------------------------------------------------------------

TEST_F(RaceTest, AfterTheFinishTheCameraCirclesOneDegreePerStepAndTheRecordSignTellsTheRecord) {
  for (bool record : {true, false}) {
    SCOPED_TRACE(record ? "new record" : "no record");
    resetWorld();
    moveScooter(kGateX, 0, 0);
    std::ofstream(tree_.recordPath()) << (record ? "9:0:0" : "0:1:0");
    raceWithPassesAt(1, 6);
    ASSERT_TRUE(raceClock().finished);
    ASSERT_EQ(raceClock().newRecord, record);
    const glm::vec3 pivot = cameraPosition() + 2.0f * cameraForward();
    const Matrix4 body = node(kBody).model;
    press('W');
    press('A');
    for (int i = 1; i <= 30; ++i) {
      const glm::vec3 forward = cameraForward();
      const long steps = raceClock().raceSteps;
      frameAt(t_ += 0.005 * i);
      const float turned = glm::degrees(std::acos(std::min(1.0f, glm::dot(forward, cameraForward()))));
      EXPECT_NEAR(turned, static_cast<float>(raceClock().raceSteps - steps), 0.05f);
      EXPECT_NEAR(glm::distance(cameraPosition() + 2.0f * cameraForward(), pivot), 0.0f, 1e-4f);
    }
    release('W');
    release('A');
    EXPECT_EQ(node(kBody).model, body) << "the scooter stands still";
    expectMatrixNear(sign(kLapSign).model, glm::translate(cameraPlacement(), glm::vec3(0, 0, 3)));
    expectMatrixNear(sign(kRecordSign).model,
                     glm::translate(cameraPlacement(), record ? glm::vec3(0, 4, -10) : glm::vec3(0, 0, 3)));
  }
}

TEST_F(RaceTest, ANewRaceStartsOverFromEveryState) {
  std::ofstream(tree_.recordPath()) << "0:0:0";
  raceWithPassesAt(1, 6);
  ASSERT_TRUE(raceClock().finished);
  ASSERT_TRUE(raceClock().newRecord);
  std::string printed = tapKey('R', t_);
  EXPECT_EQ(printed, "\n---NEW RACE---\n");
  EXPECT_FALSE(raceClock().finished);
  EXPECT_FALSE(raceClock().newRecord);
  EXPECT_FALSE(raceClock().lapSignShown);
  EXPECT_EQ(raceClock().laps, 0);
  EXPECT_EQ(raceClock().lastTime, 0.0f);
  EXPECT_EQ(raceClock().lapSignTimer, 0.0f);
  EXPECT_EQ(glfw2::glfwGetTime(), 0.0);
  EXPECT_EQ(*vehicle().camera->matrix, *vehicle().camera->initialMatrix);
  for (SceneNode* n : vehicle().nodes) EXPECT_EQ(n->model, *n->initialModel);
  EXPECT_EQ(vehicle().timeDigits, (std::array<int, 6>{}));
  // The next race counts from zero and from its first lap.
  moveScooter(kGateX, 0, 0);
  frameAt(t_ = 1.95);
  enterGate();
  EXPECT_EQ(passAt(2), "Lap Time: 0:2:0\n");
}

TEST_F(RaceTest, RHeldActsOnceAfterRelease) {
  press('R');
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(frameAt(t_ = 0.1 * i), "");
  release('R');
  EXPECT_EQ(frameAt(t_ = 2.1), "\n---NEW RACE---\n");
  EXPECT_EQ(frameAt(t_ = 0.1), "");
}

}  // namespace
