// The course the configuration asks for, made ready before the first race.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "game/course_store.h"
#include "platform/config.h"

// The seed of the day's course: the same for every player on the same UTC date.
uint32_t todaysCourseSeed();

// A course from a seed, or the day's, is made or checked in the store and becomes the course raced: its
// folder, record and ghost go into cfg, its centre line into centreLine, and one line names it. False
// for the classic course: asked for, or the chosen one could not be made (the store says why).
bool prepareChosenCourse(Config& cfg, CourseStore& store, std::vector<glm::vec2>& centreLine);
