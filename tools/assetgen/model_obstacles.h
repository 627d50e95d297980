// The obstacles along the course, every copy at its place: boom.obj (explosive barrel clusters),
// babylon.obj (space-station modules) and ghoul.obj (ghouls), in the floor's coordinates.
#pragma once

#include <string>

#include "course_layout.h"

bool writeObstacleModels(const CourseLayout& layout, const std::string& dir);
