// Guards the courses kept on disk: a damaged or half-written course raced as it is, a planted link
// followed out of the course's folder, a course that cannot be kept stopping the game or leaving a
// temporary folder behind, and a time set on one course shown, beaten or overwritten on another or on the
// classic course.
#include "game/course_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "game/chosen_course.h"
#include "platform/config.h"
#include "support/course_race.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeedA = 3;
constexpr uint32_t kSeedB = 4;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeContents(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A scratch folder that goes with everything in it, made writable again first.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "hq-course-store-XXXXXX").string();
    path_ = mkdtemp(name.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Prepares a course and returns what it printed.
std::string prepareQuietly(CourseStore& store, uint32_t seed, bool& ok) {
  testing::internal::CaptureStdout();
  ok = store.prepare(seed);
  return testing::internal::GetCapturedStdout();
}

// Each damage leaves a course its list no longer vouches for: it is made again, whole, in its own folder,
// without a word, and nothing outside the folder is touched.
TEST(CourseStore, ADamagedCourseIsMadeAgain) {
  const struct {
    const char* name;
    std::function<void(const fs::path& course, const fs::path& outside)> damage;
  } cases[] = {
      {"missing file", [](const fs::path& c, const fs::path&) { fs::remove(c / "course_path.txt"); }},
      {"missing list", [](const fs::path& c, const fs::path&) { fs::remove(c / kCourseListName); }},
      {"cut file",
       [](const fs::path& c, const fs::path&) {
         fs::resize_file(c / "boden_gerade.obj", fs::file_size(c / "boden_gerade.obj") / 2);
       }},
      {"changed byte",
       [](const fs::path& c, const fs::path&) {
         std::string text = contentsOf(c / "boden_gerade.obj");
         text[text.size() / 2] ^= 1;
         writeContents(c / "boden_gerade.obj", text);
       }},
      {"planted link to the same bytes",
       [](const fs::path& c, const fs::path& outside) {
         fs::copy_file(c / "boden_gerade.obj", outside / "planted.obj");
         fs::remove(c / "boden_gerade.obj");
         fs::create_symlink(outside / "planted.obj", c / "boden_gerade.obj");
       }},
      {"the course folder a link to a whole course",
       [](const fs::path& c, const fs::path& outside) {
         fs::copy(c, outside / "copy");
         fs::remove_all(c);
         fs::create_directory_symlink(outside / "copy", c);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    fs::create_directories(scratch.path() / "outside");
    CourseStore store;
    store.root = (scratch.path() / "courses").string() + "/";
    bool ok = false;
    prepareQuietly(store, kSeedA, ok);
    ASSERT_TRUE(ok && store.made && !store.temporary);
    const fs::path course = fs::path(store.folderOf(kSeedA)).parent_path();
    const std::string model = contentsOf(course / "boden_gerade.obj");

    c.damage(course, scratch.path() / "outside");
    std::string reason;
    ASSERT_FALSE(!fs::is_symlink(course) && CourseStore::isWhole(course.string() + "/", reason))
        << "the damage is not seen";
    std::map<fs::path, std::string> outsideBefore;
    for (const auto& e : fs::recursive_directory_iterator(scratch.path() / "outside"))
      if (e.is_regular_file()) outsideBefore[e.path()] = contentsOf(e.path());

    CourseStore again;
    again.root = store.root;
    EXPECT_EQ(prepareQuietly(again, kSeedA, ok), "");
    EXPECT_TRUE(ok && again.made && !again.temporary);
    EXPECT_TRUE(CourseStore::isWhole(again.folder, reason)) << reason;
    EXPECT_FALSE(fs::is_symlink(course));
    EXPECT_FALSE(fs::is_symlink(course / "boden_gerade.obj"));
    EXPECT_EQ(contentsOf(course / "boden_gerade.obj"), model);
    for (const auto& [path, text] : outsideBefore) EXPECT_EQ(contentsOf(path), text) << path;
  }
}

TEST(CourseStore, AWholeCourseIsReusedWithItsRecord) {
  ScratchFolder scratch;
  CourseStore store;
  store.root = (scratch.path() / "courses").string() + "/";
  bool ok = false;
  prepareQuietly(store, kSeedA, ok);
  ASSERT_TRUE(ok && store.made);
  EXPECT_EQ(contentsOf(fs::path(store.folder) / "record.txt"), "0:0:0");
  writeContents(fs::path(store.folder) / "record.txt", "1:2:3");
  CourseStore again;
  again.root = store.root;
  EXPECT_EQ(prepareQuietly(again, kSeedA, ok), "");
  EXPECT_TRUE(ok);
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.folder, store.folder);
  EXPECT_EQ(contentsOf(fs::path(store.folder) / "record.txt"), "1:2:3");
}

// Where the course cannot be kept it is raced from a temporary folder, said in one line, and the folder
// goes with the store. A file standing where the courses folder belongs stops even root; permission bits
// only stop other players.
TEST(CourseStore, ACourseThatCannotBeKeptIsRacedFromATemporaryFolder) {
  const struct {
    const char* name;
    bool permissionBitsOnly;
    std::function<std::string(const fs::path& scratch)> setUp;  // gives the root
  } cases[] = {
      {"a file where the courses folder belongs", false,
       [](const fs::path& s) {
         writeContents(s / "courses", "not a folder");
         return (s / "courses").string() + "/";
       }},
      {"a read-only courses folder", true,
       [](const fs::path& s) {
         fs::create_directories(s / "courses");
         fs::permissions(s / "courses", fs::perms::owner_read | fs::perms::owner_exec);
         return (s / "courses").string() + "/";
       }},
      {"a read-only course folder holding a damaged course", true,
       [](const fs::path& s) {
         CourseStore first;
         first.root = (s / "courses").string() + "/";
         first.prepare(kSeedA);
         fs::remove(fs::path(first.folder) / "course_path.txt");
         fs::permissions(first.folder, fs::perms::owner_read | fs::perms::owner_exec);
         return first.root;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.permissionBitsOnly && geteuid() == 0) continue;  // root writes whatever the bits say
    ScratchFolder scratch;
    testing::internal::CaptureStdout();
    const std::string root = c.setUp(scratch.path());
    testing::internal::GetCapturedStdout();
    std::string temporaryFolder;
    {
      CourseStore store;
      store.root = root;
      bool ok = false;
      const std::string printed = prepareQuietly(store, kSeedA, ok);
      EXPECT_TRUE(ok && store.temporary);
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
      EXPECT_NE(printed.find("could not be kept"), std::string::npos) << printed;
      std::string reason;
      EXPECT_TRUE(CourseStore::isWhole(store.folder, reason)) << reason;
      EXPECT_EQ(store.folder.rfind(scratch.path().string(), 0), std::string::npos)
          << "not in the temporary folder";
      temporaryFolder = store.folder;
    }
    EXPECT_FALSE(fs::exists(temporaryFolder)) << "left behind";
  }
}

// The classic course, chosen or by default, keeps its files where they always were and prints nothing;
// a course from a seed names itself and keeps its record and ghost in its own folder.
TEST(ChosenCourse, TheClassicCourseKeepsItsFilesAndACourseFromASeedItsOwn) {
  ScratchFolder scratch;
  CourseStore store;
  store.root = (scratch.path() / "courses").string() + "/";
  std::vector<glm::vec2> line;
  Config classic;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(prepareChosenCourse(classic, store, line));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(classic.recordPath, "../Harrowquill2/record.txt");
  EXPECT_EQ(classic.ghostPath, "../Harrowquill2/ghost.run");
  EXPECT_EQ(classic.courseFolder, "");
  EXPECT_TRUE(line.empty());

  Config seeded;
  seeded.course = CourseChoice::seeded;
  seeded.courseSeed = kSeedA;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(prepareChosenCourse(seeded, store, line));
  const std::string printed = testing::internal::GetCapturedStdout();
  char expected[80];
  std::snprintf(expected, sizeof expected, "Racing course %u: a lap is %.0f long\n", kSeedA, store.length);
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(seeded.courseFolder, store.folderOf(kSeedA));
  EXPECT_EQ(seeded.recordPath, store.folderOf(kSeedA) + "record.txt");
  EXPECT_EQ(seeded.ghostPath, store.folderOf(kSeedA) + "ghost.run");
  EXPECT_FALSE(line.empty());

  Config daily;
  daily.course = CourseChoice::daily;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(prepareChosenCourse(daily, store, line));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("course of the day"), std::string::npos);
  EXPECT_EQ(daily.courseFolder, store.folderOf(todaysCourseSeed()));
}

// A race on course A sets A's record and ghost; course B's and the classic course's files stay as they
// were, and a race on B then leaves A's alone. Each race runs in a child process, as a game would.
TEST(ChosenCourse, ARaceOnOneCourseLeavesTheOthersRecordsAndGhostsAlone) {
  ScratchFolder tree;
  const fs::path data = tree.path() / "Harrowquill2";
  fs::create_directories(data);
  writeContents(data / "record.txt", "1:40:0");
  writeContents(data / "ghost.run", "the classic course's ghost");
  const fs::path courseA = data / "courses" / std::to_string(kSeedA);
  const fs::path courseB = data / "courses" / std::to_string(kSeedB);

  course_race::Result a = course_race::finish(course_race::start(kSeedA, 1.0 / 60, tree.path().string()));
  ASSERT_TRUE(a.ran && a.finished) << "course A";
  const std::string recordA = contentsOf(courseA / "record.txt");
  const std::string ghostA = contentsOf(courseA / "ghost.run");
  EXPECT_NE(recordA, "0:0:0");
  EXPECT_FALSE(ghostA.empty());
  EXPECT_FALSE(fs::exists(courseB));

  course_race::Result b = course_race::finish(course_race::start(kSeedB, 1.0 / 60, tree.path().string()));
  ASSERT_TRUE(b.ran && b.finished) << "course B";
  EXPECT_NE(contentsOf(courseB / "record.txt"), "0:0:0");
  EXPECT_TRUE(fs::exists(courseB / "ghost.run"));
  EXPECT_EQ(contentsOf(courseA / "record.txt"), recordA);
  EXPECT_EQ(contentsOf(courseA / "ghost.run"), ghostA);
  EXPECT_EQ(contentsOf(data / "record.txt"), "1:40:0");
  EXPECT_EQ(contentsOf(data / "ghost.run"), "the classic course's ghost");
}

}  // namespace
