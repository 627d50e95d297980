// Guards against a course from a seed that cannot be raced or is not the same twice: a lap that does not
// close, that runs through itself, is too short or too long, lacks a curve radius or the flips a gap or a
// wall forces, starts differently from the shipped course, sends the reference driver onto a surface that
// is not there, or differs from one making to the next. Also that the checks themselves see each fault.
#include "assets/course_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/course_check.h"
#include "assets/course_geometry.h"

namespace {

constexpr uint32_t kFirstSeed = 1;
#ifdef HQ_SANITIZED
// Built with the address and undefined-behaviour checks, a course costs ten times as much, and a few
// courses meet any fault of that kind as surely as fifty.
constexpr uint32_t kLastTestedSeed = 8;
constexpr uint32_t kLastDistinctSeed = 100;
#else
constexpr uint32_t kLastTestedSeed = 50;
constexpr uint32_t kLastDistinctSeed = 1000;
#endif
constexpr double kFullSpeedRun = 500.0;
constexpr double kFlightEnd = 45.0;  // a flip started 4 units into a transition has landed by here

struct Date {
  int year, month, day;
};
const Date kDates[] = {{2024, 2, 29}, {2025, 1, 1}, {2025, 12, 31}, {2031, 7, 14}};

std::vector<uint32_t> testedSeeds() {
  std::vector<uint32_t> seeds;
  for (uint32_t seed = kFirstSeed; seed <= kLastTestedSeed; ++seed) seeds.push_back(seed);
  for (const Date& d : kDates) seeds.push_back(dailyCourseSeed(d.year, d.month, d.day));
  return seeds;
}

// Everything a plan decides, as text.
std::string planText(const CoursePlan& plan) {
  std::string text;
  char line[160];
  for (const SegmentPlan& s : plan.segments) {
    std::snprintf(line, sizeof line, "segment %d %.3f %.0f %d %d %d\n", static_cast<int>(s.kind), s.length,
                  s.turn, s.floor, s.ceiling, s.flip);
    text += line;
  }
  for (const ObstaclePlacement& o : plan.obstacles) {
    std::snprintf(line, sizeof line, "obstacle %d %.3f %.3f %d %.3f %d\n", static_cast<int>(o.type), o.s,
                  o.lateral, o.ceiling, o.spin, o.variant);
    text += line;
  }
  return text;
}

std::string describe(uint32_t seed, const CourseCheck& c) {
  char text[200];
  std::snprintf(text, sizeof text,
                "seed %u: closed %d, closest %.2f, length %.1f, both radii %d, forced flips %d", seed,
                c.closed, c.closestApproach, c.length, c.bothRadii, c.forcedFlips);
  return text;
}

TEST(CourseGenerator, EveryTestedSeedGivesARaceableLap) {
  for (uint32_t seed : testedSeeds()) {
    CourseLayout layout(generateCoursePlan(seed));
    CourseCheck check = checkCourse(layout);
    EXPECT_TRUE(check.closed) << describe(seed, check);
    EXPECT_GE(check.closestApproach, kClosestCentreLines) << describe(seed, check);
    EXPECT_GE(check.length, kShortestLap) << describe(seed, check);
    EXPECT_LE(check.length, kLongestLap) << describe(seed, check);
    EXPECT_TRUE(check.bothRadii) << describe(seed, check);
    EXPECT_GE(check.forcedFlips, kFewestForcedFlips) << describe(seed, check);
  }
}

TEST(CourseGenerator, EveryLapStartsLikeTheShippedCourse) {
  const CourseLayout classic(classicCoursePlan());
  for (uint32_t seed : testedSeeds()) {
    CourseLayout layout(generateCoursePlan(seed));
    const CourseSegment& start = layout.segments.front();
    EXPECT_EQ(start.kind, SegmentKind::straight) << seed;
    EXPECT_EQ(start.length, classic.segments.front().length) << seed;
    EXPECT_TRUE(start.floor && !start.ceiling) << seed;
    EXPECT_EQ(start.startPosition, classic.segments.front().startPosition) << seed;
    EXPECT_EQ(start.startHeading, 0.0) << seed;
    EXPECT_EQ(layout.startS, classic.startS) << seed;
    EXPECT_EQ(layout.gateS, classic.gateS) << seed;
    for (const ObstaclePlacement& o : layout.obstacles)
      EXPECT_GE(std::fmod(o.s - layout.startS + layout.length(), layout.length()), kFullSpeedRun)
          << "seed " << seed << ": an obstacle at s " << o.s << " before full speed";
  }
}

// The driver's line keeps to a surface that is there, except while it flies, and every lap ends on the
// floor, where the open start straight needs it.
TEST(CourseGenerator, TheDriverAlwaysHasASurfaceUnderItExceptInAFlip) {
  for (uint32_t seed : testedSeeds()) {
    CourseLayout layout(generateCoursePlan(seed));
    int flips = 0;
    for (const CourseSegment& seg : layout.segments) flips += seg.flip;
    EXPECT_EQ(flips % 2, 0) << seed;
    EXPECT_GE(flips, 4) << seed;
    for (double s = 0.0; s < layout.length(); s += 1.0) {
      const CourseSegment& seg = layout.segmentAt(s);
      bool flying = false;
      for (const CourseSegment& t : layout.segments)
        flying = flying || (t.flip && s >= t.start + kFlipLead && s < t.start + kFlightEnd);
      if (flying) continue;
      EXPECT_TRUE(layout.hasSurfaceAt(s, layout.driverOnCeiling(s)))
          << "seed " << seed << ": nothing under the driver at s " << s << " (segment from " << seg.start
          << ")";
    }
  }
}

TEST(CourseGenerator, TheSameSeedMakesTheSameFilesByteForByte) {
  for (uint32_t seed : testedSeeds()) {
    std::vector<CourseFile> first = makeCourseFiles(CourseLayout(generateCoursePlan(seed)));
    std::vector<CourseFile> second = makeCourseFiles(CourseLayout(generateCoursePlan(seed)));
    ASSERT_EQ(first.size(), 17u);  // eight models with their materials, and the driver's line
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(first[i].name, second[i].name);
      EXPECT_TRUE(first[i].contents == second[i].contents) << "seed " << seed << ", " << first[i].name;
      EXPECT_GT(first[i].contents.size(), 50u) << "seed " << seed << ", " << first[i].name;
    }
  }
}

TEST(CourseGenerator, NoTwoSeedsUpToAThousandGiveTheSamePlan) {
  std::set<std::string> plans;
  plans.insert(planText(classicCoursePlan()));
  for (uint32_t seed = kFirstSeed; seed <= kLastDistinctSeed; ++seed)
    EXPECT_TRUE(plans.insert(planText(generateCoursePlan(seed))).second) << "seed " << seed;
}

// A lap turns once round, so it has four more bends one way than the other; bends the other way besides
// give it notches and S-bends. Such laps fail the checks more often, and were they simply drawn again,
// nearly every course would be a rounded rectangle.
TEST(CourseGenerator, LapsOfEveryShapeAreCommon) {
  constexpr uint32_t kLaps = 50;
  std::map<int, int> lapsByBends;
  for (uint32_t seed = 1; seed <= kLaps; ++seed) {
    int bends = 0;
    for (const SegmentPlan& seg : generateCoursePlan(seed).segments)
      bends += seg.kind == SegmentKind::smallCurve || seg.kind == SegmentKind::largeCurve;
    ++lapsByBends[bends];
  }
  for (int bends : {4, 6, 8}) EXPECT_GE(lapsByBends[bends], static_cast<int>(kLaps / 8)) << bends << " bends";
}

TEST(CourseGenerator, DailySeedsDifferFromDayToDayAndStayTheSame) {
  std::set<uint32_t> seeds;
  for (int day = 1; day <= 31; ++day) seeds.insert(dailyCourseSeed(2025, 3, day));
  EXPECT_EQ(seeds.size(), 31u);
  EXPECT_EQ(dailyCourseSeed(2025, 3, 7), dailyCourseSeed(2025, 3, 7));
  EXPECT_NE(dailyCourseSeed(2025, 3, 7), dailyCourseSeed(2026, 3, 7));
}

TEST(CourseCheck, TheShippedCoursePasses) {
  CourseCheck check = checkCourse(CourseLayout(classicCoursePlan()));
  EXPECT_TRUE(check.passes()) << describe(0, check);
  EXPECT_EQ(check.forcedFlips, 4);
}

SegmentPlan straightOf(double length) {
  return {SegmentKind::straight, length, 0.0, true, true, false};
}
SegmentPlan smallCurveOf(double turn) {
  return {SegmentKind::smallCurve, 0.0, turn, true, true, false};
}

// The open start straight, then straights of the given lengths with small curves between them.
CoursePlan smallCurveLap(const std::vector<double>& straights, const std::vector<double>& turns) {
  CoursePlan plan;
  plan.segments.push_back({SegmentKind::straight, 130.0, 0.0, true, false, false});
  for (size_t i = 0; i < straights.size(); ++i) {
    plan.segments.push_back(straightOf(straights[i]));
    if (i < turns.size()) plan.segments.push_back(smallCurveOf(turns[i]));
  }
  return plan;
}

// Each broken plan must fail the check, for the reason it was broken.
TEST(CourseCheck, SeesEveryFault) {
  struct Case {
    const char* fault;
    CoursePlan plan;
    bool (*seen)(const CourseCheck&);
  };
  std::vector<Case> cases;

  CoursePlan open = classicCoursePlan();
  open.segments[1].length += 10.0;
  cases.push_back({"does not close", open, [](const CourseCheck& c) { return !c.closed; }});

  // Closed, but the fourth straight runs back across the first ones.
  cases.push_back({"crosses itself",
                   smallCurveLap({190, 10, 150, 90, 90, 190, 50, 110, 170}, {-1, -1, -1, 1, 1, -1, -1, -1}),
                   [](const CourseCheck& c) { return c.closed && c.closestApproach < kClosestCentreLines; }});

  cases.push_back({"too short", smallCurveLap({0, 0, 130, 0, 0}, {-1, -1, -1, -1}),
                   [](const CourseCheck& c) { return c.closed && c.length < kShortestLap; }});
  cases.push_back({"too long", smallCurveLap({0, 1500, 130, 1500, 0}, {-1, -1, -1, -1}),
                   [](const CourseCheck& c) { return c.closed && c.length > kLongestLap; }});

  CoursePlan oneRadius = classicCoursePlan();
  for (SegmentPlan& seg : oneRadius.segments)
    if (seg.kind == SegmentKind::smallCurve) seg.kind = SegmentKind::largeCurve;
  cases.push_back({"one radius", oneRadius, [](const CourseCheck& c) { return !c.bothRadii; }});

  // Every gap closed and the wall gone: only the flip before the open start straight is forced.
  CoursePlan unforced = classicCoursePlan();
  for (SegmentPlan& seg : unforced.segments) seg.floor = seg.ceiling = true;
  unforced.segments[0].ceiling = false;
  unforced.obstacles.clear();
  cases.push_back({"one forced flip", unforced, [](const CourseCheck& c) { return c.forcedFlips == 1; }});

  for (const Case& c : cases) {
    CourseCheck check = checkCourse(CourseLayout(c.plan));
    EXPECT_TRUE(c.seen(check)) << c.fault << ": " << describe(0, check);
    EXPECT_FALSE(check.passes()) << c.fault << ": " << describe(0, check);
  }
}

}  // namespace
