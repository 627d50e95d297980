// Courses from a number: a seed gives a lap plan and its obstacles, the same on every run. Every plan it
// gives passes checkCourse: closed, clear of itself, 1.2 to 3 km, both curve radii, at least two flips that
// a gap or a wall forces; it starts like the shipped course, on the open start straight with the gate.
#pragma once

#include <cstdint>

#include "assets/course_plan.h"

CoursePlan generateCoursePlan(uint32_t seed);

// The seed of the course of a calendar day (the UTC date), the same for every player on that day.
uint32_t dailyCourseSeed(int year, int month, int day);
