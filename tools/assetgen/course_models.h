// The course's own files: the four floor models, the finish gate and the reference driving line.
#pragma once

#include <string>

#include "course_layout.h"

// boden_gerade, boden_kurve_klein, boden_kurve_gross, boden_uebergang (.obj and .mtl).
bool writeFloorModels(const CourseLayout& layout, const std::string& dir);
// finish.obj/.mtl, in the gate's own coordinates (the game lowers it by 2.25 and shifts it 0.01 along z).
bool writeFinishGate(const CourseLayout& layout, const std::string& dir);
// course_path.txt: "x y z" per line, world coordinates, about every 2 units from the start round the lap
// back to it; y is -2.2 on the floor and +2.2 on the ceiling (a change of y is a flip).
bool writeCoursePath(const CourseLayout& layout, const std::string& dir);
