// Guards the lap count against passes that no lap led to: turning round at the gate and crossing it again,
// driving out and back the same way, or a lap driven backwards; and against real laps that go uncounted
// because they cross the seam where the centre line or the bearing begins, because the flip lifts the
// scooter onto the ceiling, or because an earlier shuttle left something behind. The course here is a
// circle, measured both ways: along its centre line, and by the bearing from its middle.
#include "game/lap_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kDegree = 0.0174532924f;
const glm::vec2 kMiddle(300.0f, -40.0f);
constexpr float kRadius = 250.0f;  // the course's distance from its middle
constexpr float kFloorY = -2.2f;
constexpr float kCeilingY = 2.2f;

// A point at the course's distance from the middle; bearings grow from +x towards +z, the way it runs.
glm::vec3 at(float degrees, float y = kFloorY) {
  return glm::vec3(kMiddle.x + kRadius * std::cos(degrees * kDegree), y,
                   kMiddle.y + kRadius * std::sin(degrees * kDegree));
}

// The course's centre line: the circle, a point every unit, the way the course runs.
std::vector<glm::vec2> circleLine() {
  const int count = static_cast<int>(std::round(2 * M_PI * kRadius));
  std::vector<glm::vec2> line;
  for (int i = 0; i < count; ++i) {
    glm::vec3 p = at(360.0f * static_cast<float>(i) / static_cast<float>(count));
    line.emplace_back(p.x, p.z);
  }
  return line;
}

enum class Measure { alongTheLine, byTheBearing };
const Measure kMeasures[] = {Measure::alongTheLine, Measure::byTheBearing};

LapProgress startedAt(float degrees, Measure measure) {
  LapProgress lap;
  if (measure == Measure::alongTheLine) lap.line = circleLine();
  lap.startAt(kMiddle, at(degrees));
  return lap;
}

// A drive from one bearing to the next in steps of a degree, at the given height.
struct Leg {
  float to;  // degrees
  float y = kFloorY;
};

struct Drive {
  const char* name;
  float from;  // degrees
  std::vector<Leg> legs;
  bool lap;  // a pass at the end counts
};

TEST(LapProgressTest, OnlyAWholeLapTheWayTheCourseRunsCounts) {
  const Drive drives[] = {
      {"standing at the gate", 90, {}, false},
      {"turned round at once, back through the gate", 90, {{80}, {95}}, false},
      {"back and forth through the gate, five times",
       90,
       {{85}, {95}, {85}, {95}, {85}, {95}, {85}, {95}, {85}, {92}},
       false},
      {"three quarters out and the same way back", 90, {{360}, {90}}, false},
      {"a whole lap backwards", 90, {{-270}}, false},
      {"back and forth, then a lap backwards", 90, {{60}, {120}, {-270}}, false},
      {"a whole lap", 90, {{450}}, true},
      {"a lap over the seam of the bearing", 170, {{530}}, true},
      {"a lap with the flip: half on the ceiling",
       90,
       {{200}, {200, kCeilingY}, {400, kCeilingY}, {450}},
       true},
      {"back and forth first, then a lap", 90, {{80}, {95}, {85}, {450}}, true},
      {"a lap backwards, then one forwards", 90, {{-270}, {90}}, false},
  };
  for (Measure measure : kMeasures)
    for (const Drive& drive : drives) {
      SCOPED_TRACE(std::string(drive.name) +
                   (measure == Measure::alongTheLine ? ", along the line" : ", by the bearing"));
      LapProgress lap = startedAt(drive.from, measure);
      float bearing = drive.from;
      for (const Leg& leg : drive.legs) {
        float step = leg.to > bearing ? 1.0f : -1.0f;
        while (std::fabs(leg.to - bearing) >= 1.0f) lap.follow(at(bearing += step, leg.y));
        lap.follow(at(bearing = leg.to, leg.y));
      }
      EXPECT_EQ(lap.lapDriven(), drive.lap) << "drove " << lap.driven << " of " << lap.lapLength();
    }
}

TEST(LapProgressTest, ACountedPassStartsTheNextLapFromNothing) {
  for (Measure measure : kMeasures) {
    LapProgress lap = startedAt(90, measure);
    for (float b = 91; b <= 450; ++b) lap.follow(at(b));
    ASSERT_TRUE(lap.lapDriven());
    lap.restart(at(450));
    EXPECT_FALSE(lap.lapDriven());
    // Still in the gate a few frames later, and then out and back in: no second lap.
    for (float b = 451; b <= 460; ++b) lap.follow(at(b));
    for (float b = 459; b >= 445; --b) lap.follow(at(b));
    EXPECT_FALSE(lap.lapDriven());
    for (float b = 446; b <= 810; ++b) lap.follow(at(b));
    EXPECT_TRUE(lap.lapDriven());
  }
}

}  // namespace
