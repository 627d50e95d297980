// Courses made from a seed, kept on disk: each in a folder of its own under the courses folder, with a list
// of its files and their checksums, its record and its ghost. A course is made the first time it is
// raced and reused after that; one that fails its check (a file missing, cut, changed, or a link in its
// place) is made again. Where nothing can be kept, the course is made in a temporary folder instead.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

constexpr const char* kCoursesFolder = "../Harrowquill2/courses/";
constexpr const char* kCourseListName = "files.txt";

struct CourseStore {
  CourseStore() = default;
  CourseStore(const CourseStore&) = delete;
  CourseStore& operator=(const CourseStore&) = delete;
  ~CourseStore() { removeTemporary(); }

  // Makes course `seed` ready to race: checked or made under `root` (a folder path ending in '/'), or in a
  // temporary folder when that cannot be written. Prints one line when the course could not be kept;
  // false (with one line) only when it could not be made anywhere.
  bool prepare(uint32_t seed);

  // The folder of course `seed` under root, ending in '/'.
  std::string folderOf(uint32_t seed) const;
  // True when folder holds every file of the course, undamaged, as its list says.
  static bool isWhole(const std::string& folder, std::string& reason);
  // A course raced from a temporary folder leaves nothing behind: the folder goes when the store does.
  void removeTemporary();

  std::string root = kCoursesFolder;
  // After prepare:
  std::string folder;                 // the course's models, record and ghost, ending in '/'
  bool temporary = false;             // made in a temporary folder: nothing of it is kept
  bool made = false;                  // made now rather than found whole
  double length = 0.0;                // of a lap, world units
  std::vector<glm::vec2> centreLine;  // for the lap count
  double makingSeconds = 0.0;
};
