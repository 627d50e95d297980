// The obstacles along the course, every copy at its place: boom (explosive barrel clusters), babylon
// (space-station modules) and ghoul (ghouls), in the floor's coordinates.
#pragma once

#include <vector>

#include "assets/course_layout.h"

struct CourseFile;

// boom, babylon and ghoul (.obj and .mtl each).
void addObstacleModels(const CourseLayout& layout, std::vector<CourseFile>& files);
