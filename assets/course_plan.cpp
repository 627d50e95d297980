#include "assets/course_plan.h"

#include <iterator>

namespace {

// The lap, from the start straight round to it again. The start straight has no ceiling, so every lap
// ends on the floor; the floor gap, the ceiling gap and the barrel wall each force a flip.
const SegmentPlan kClassicLap[] = {
    {SegmentKind::straight, 130.0, 0.0, true, false, false},  // start straight, open sky
    {SegmentKind::straight, 60.0, 0.0, true, true, false},    //
    {SegmentKind::largeCurve, 0.0, -1.0, true, true, false},  //
    {SegmentKind::transition, 60.0, 0.0, true, true, true},   // flip up here...
    {SegmentKind::straight, 100.0, 0.0, false, true, false},  // ...over the floor gap
    {SegmentKind::transition, 60.0, 0.0, true, true, true},   // and down again
    {SegmentKind::largeCurve, 0.0, -1.0, true, true, false},  //
    {SegmentKind::straight, 80.0, 0.0, true, true, false},    // slalom
    {SegmentKind::smallCurve, 0.0, 1.0, true, true, false},   // chicane
    {SegmentKind::straight, 40.0, 0.0, true, true, false},    //
    {SegmentKind::smallCurve, 0.0, -1.0, true, true, false},  //
    {SegmentKind::straight, 70.0, 0.0, true, true, false},    //
    {SegmentKind::largeCurve, 0.0, -1.0, true, true, false},  //
    {SegmentKind::straight, 80.0, 0.0, true, true, false},    //
    {SegmentKind::transition, 60.0, 0.0, true, true, false},  // stay down...
    {SegmentKind::straight, 100.0, 0.0, true, false, false},  // ...under the ceiling gap
    {SegmentKind::transition, 60.0, 0.0, true, true, true},   // up again...
    {SegmentKind::straight, 60.0, 0.0, true, true, false},    // ...over the barrel wall
    {SegmentKind::largeCurve, 0.0, -1.0, true, true, false},  //
    {SegmentKind::transition, 60.0, 0.0, true, true, true},   // down before the open start straight
};

const ObstaclePlacement kClassicObstacles[] = {
    {ObstacleType::barrels, 25.0, -1.2, false, 0.3, 0},
    {ObstacleType::ghoul, 150.0, -0.5, false, 0.2, 0},
    {ObstacleType::barrels, 172.0, 1.5, true, 1.1, 1},
    {ObstacleType::barrels, 290.0, -1.5, false, 2.0, 2},
    {ObstacleType::ghoul, 335.0, 0.6, true, -0.4, 1},
    {ObstacleType::ghoul, 490.0, -0.6, true, 0.5, 2},
    {ObstacleType::barrels, 540.0, 1.5, true, 0.7, 0},
    {ObstacleType::station, 690.0, 2.4, false, 0.0, 0},
    {ObstacleType::barrels, 760.0, -1.5, true, 2.6, 1},
    {ObstacleType::barrels, 835.0, 1.5, false, 1.4, 2},
    {ObstacleType::ghoul, 880.0, 0.0, true, 3.1, 0},
    {ObstacleType::ghoul, 862.0, -0.6, false, -0.3, 1},
    {ObstacleType::station, 997.0, 0.0, true, 0.3, 1},
    {ObstacleType::barrels, 1125.0, -1.3, false, 0.9, 0},
    {ObstacleType::ghoul, 1145.0, 0.6, true, 0.6, 2},
    {ObstacleType::station, 1250.0, -2.4, false, 0.0, 1},
    {ObstacleType::ghoul, 1300.0, -0.5, true, -0.6, 0},
    {ObstacleType::barrels, 1400.0, 1.4, false, 1.9, 1},
    {ObstacleType::station, 1425.0, -2.4, true, 0.0, 0},
    {ObstacleType::ghoul, 1545.0, 0.6, false, 0.4, 2},
    {ObstacleType::barrels, 1580.0, -1.4, false, 0.2, 2},
    {ObstacleType::barrels, 1705.0, 0.0, false, 0.0, kBarrelWall},
    {ObstacleType::ghoul, 1790.0, -0.6, true, 0.1, 1},
    {ObstacleType::barrels, 1870.0, 1.4, true, 1.3, 0},
};

}  // namespace

CoursePlan classicCoursePlan() {
  CoursePlan plan;
  plan.segments.assign(std::begin(kClassicLap), std::end(kClassicLap));
  plan.obstacles.assign(std::begin(kClassicObstacles), std::end(kClassicObstacles));
  return plan;
}

double obstacleHalfWidth(ObstacleType type, int variant) {
  switch (type) {
    case ObstacleType::barrels:
      return variant == kBarrelWall ? kTrackHalfWidth : 1.4;
    case ObstacleType::station:
      return 2.4;
    case ObstacleType::ghoul:
      return 0.7;
  }
  return 1.0;
}
