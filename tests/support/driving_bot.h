// A driver that races the course the way a player does: it looks at where the scooter is and which way it
// points, and answers with the keys to hold this frame. It follows the reference line that the asset
// generator ships beside the models (course_path.txt), slows down before bends it could not take at
// speed, and flips where the line changes surface. It never touches the vehicle; the caller turns its
// keys into injected GLFW key states.
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

namespace driving_bot {

// The keys to hold during the next frame.
struct Keys {
  bool left = false;     // A
  bool right = false;    // D
  bool forward = false;  // W
  bool brake = false;    // S
  bool flip = false;     // space
};

// What the driver sees: the wheels' matrix (the axle is its origin, the axle's direction its x column,
// which the wheel spin leaves alone) and the scooter's speed, which a player hears in the engine and sees
// in the blur, and how many steps of the world the coming frame holds (FrameClock::stepsFor). A frame may
// hold no step or several, so the distance covered since the last frame tells nothing of the speed; and
// the keys it holds act on every step in it.
struct View {
  glm::mat4 wheels = glm::mat4(1.0f);
  float speed = 0.0f;  // world units per step
  int steps = 1;
};

// The reference line: one world point every 2 units round one lap, y on the driving surface.
inline std::vector<glm::vec3> readCoursePath(const std::string& file) {
  std::vector<glm::vec3> points;
  std::ifstream in(file);
  glm::vec3 p;
  while (in >> p.x >> p.y >> p.z) points.push_back(p);
  // The last line closes the loop by repeating the first.
  if (points.size() > 1 && glm::distance(points.front(), points.back()) < 1e-3f) points.pop_back();
  return points;
}

struct Tuning {
  float speedLimit = 1.0f;  // the fastest the driver asks for, in speed units (world units per step)
  float bendMargin = 0.9f;  // bends are taken at the speed whose tightest turn has this share of their radius
  float lookahead = 5.0f;   // world units to the point steered at, at rest
  float lookaheadPerSpeed = 5.0f;  // plus this many per unit of speed
  float deadBand = 0.4f;           // degrees of heading error left alone
};

class DrivingBot {
 public:
  static constexpr float kAccelerationPerStep = 0.001f;
  static constexpr float kBrakingPerStep = 0.004f;
  static constexpr float kPointSpacing = 2.0f;
  static constexpr long kLineUpPoints = 6;

  DrivingBot(std::vector<glm::vec3> path, Tuning tuning = Tuning{})
      : path_(std::move(path)), tuning_(tuning) {
    planSpeeds();
  }

  // Back to the start line, as after a new race.
  void restart() {
    progress_ = 0;
    flipState_ = FlipState::kDriving;
    flipsDone_ = 0;
    worstOffset_ = 0.0f;
    pace_ = Pace{};
  }

  Keys drive(const View& view) {
    glm::vec3 at(view.wheels[3]);
    speed_ = view.speed;
    followLine(at);
    Keys keys;
    steer(view.wheels, at, view.steps, keys);
    keepSpeed(view.steps, keys);
    flipWhereTheLineChangesSurface(at, keys);
    return keys;
  }

  // Points of the line passed so far, counted over laps.
  long progress() const { return progress_; }
  int flipsDone() const { return flipsDone_; }
  // The farthest the wheels have been from the line, across it, in world units.
  float worstOffset() const { return worstOffset_; }
  float speed() const { return speed_; }
  size_t pointsPerLap() const { return path_.size(); }

 private:
  enum class FlipState { kDriving, kAsked, kFlipping };

  const glm::vec3& point(long index) const {
    long n = static_cast<long>(path_.size());
    return path_[static_cast<size_t>(((index % n) + n) % n)];
  }
  float plannedSpeed(long index) const {
    long n = static_cast<long>(path_.size());
    return planned_[static_cast<size_t>(((index % n) + n) % n)];
  }
  static bool onCeiling(float y) { return y > 0.0f; }

  // The tightest turn at speed v: steering turns by step / (v + 1) degrees while moving v per step.
  static float turnRadius(float v) { return 180.0f * v * (v + 1.0f) / static_cast<float>(M_PI); }
  float bendSpeed(float radius) const {
    float r = radius * tuning_.bendMargin * static_cast<float>(M_PI) / 180.0f;  // v (v + 1) = r
    return (-1.0f + std::sqrt(1.0f + 4.0f * r)) / 2.0f;
  }

  // Fastest speed at each point that still lets the scooter take every bend after it: braking takes
  // 0.004 per step while covering v per step, so v squared falls by 0.008 per world unit.
  void planSpeeds() {
    size_t n = path_.size();
    planned_.assign(n, tuning_.speedLimit);
    constexpr int kSpan = 3;
    for (size_t i = 0; i < n; ++i) {
      glm::vec3 a = horizontal(point(static_cast<long>(i)) - point(static_cast<long>(i) - kSpan));
      glm::vec3 b = horizontal(point(static_cast<long>(i) + kSpan) - point(static_cast<long>(i)));
      float turn = std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
      if (turn < 1e-4f) continue;
      float radius = kSpan * kPointSpacing / turn;
      planned_[i] = std::min(planned_[i], bendSpeed(radius));
    }
    float slowing = 2.0f * kBrakingPerStep * kPointSpacing * 0.7f;  // a margin on the braking
    for (int pass = 0; pass < 2; ++pass)
      for (long i = static_cast<long>(n) - 1; i >= 0; --i) {
        float next = planned_[static_cast<size_t>((i + 1) % static_cast<long>(n))];
        float reachable = std::sqrt(next * next + slowing);
        planned_[static_cast<size_t>(i)] = std::min(planned_[static_cast<size_t>(i)], reachable);
      }
  }

  static glm::vec3 horizontal(glm::vec3 v) { return glm::vec3(v.x, 0.0f, v.z); }

  // The nearest point of the line, searched a little way round the last one so that laps count on.
  void followLine(const glm::vec3& at) {
    long best = progress_;
    float bestDistance = 1e30f;
    for (long i = progress_ - 3; i <= progress_ + 12; ++i) {
      float d = glm::length(horizontal(point(i) - at));
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    progress_ = std::max(progress_, best);
    worstOffset_ = std::max(worstOffset_, offsetFromLine(at));
  }

  // Distance across the line from the segment next to the nearest point, on the ground plane.
  float offsetFromLine(const glm::vec3& at) const {
    float best = 1e30f;
    for (long i = progress_ - 1; i <= progress_; ++i) {
      glm::vec3 a = horizontal(point(i)), b = horizontal(point(i + 1)), p = horizontal(at);
      glm::vec3 ab = b - a;
      float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
      best = std::min(best, glm::length(p - (a + t * ab)));
    }
    return best;
  }

  // Upright the axle points to the driver's right; upside down it points to the world's left of the
  // direction of travel, and the A key turns the other way round seen from above.
  // A frame of several steps turns by as many: the key is held when the turn a step-by-step driver
  // would make within the frame is more than half of that.
  void steer(const glm::mat4& wheels, const glm::vec3& at, int steps, Keys& keys) const {
    bool upsideDown = onCeiling(at.y);
    glm::vec3 axle(wheels[0]);
    glm::vec3 forward = glm::vec3(axle.z, 0.0f, -axle.x) * (upsideDown ? -1.0f : 1.0f);
    float reach = tuning_.lookahead + tuning_.lookaheadPerSpeed * speed_;
    long ahead = progress_ + static_cast<long>(std::ceil(reach / kPointSpacing));
    // No steering in the air: the last stretch before a flip lines the scooter up with where it lands.
    long flipAt = nextFlip();
    if (flipAt - progress_ <= kLineUpPoints) ahead = flipAt + flightPoints();
    glm::vec3 toTarget = horizontal(point(ahead) - at);
    if (glm::length(forward) < 1e-6f || glm::length(toTarget) < 1e-6f) return;
    forward = glm::normalize(forward);
    toTarget = glm::normalize(toTarget);
    // Positive when the target lies counter-clockwise of the heading, seen from above.
    float cross = forward.z * toTarget.x - forward.x * toTarget.z;
    float error = std::atan2(cross, glm::dot(forward, toTarget)) * 180.0f / static_cast<float>(M_PI);
    const float turnPerStep = 1.0f / (speed_ + 1.0f);
    const float wantedTurn = std::fabs(error) - tuning_.deadBand;
    if (wantedTurn <= 0.0f) return;
    const float frameSteps = static_cast<float>(std::max(steps, 1));
    const float stepwiseTurn = std::min(frameSteps, std::ceil(wantedTurn / turnPerStep)) * turnPerStep;
    if (stepwiseTurn < 0.5f * frameSteps * turnPerStep) return;
    bool counterClockwise = error > 0.0f;
    if (counterClockwise != upsideDown)
      keys.left = true;
    else
      keys.right = true;
  }

  // The first point of the line on the other surface, at or after the one passed last.
  long nextFlip() const {
    long end = progress_ + static_cast<long>(path_.size());
    for (long i = progress_; i < end; ++i)
      if (onCeiling(point(i).y) != onCeiling(point(i + 1).y)) return i + 1;
    return end + kLineUpPoints + 1;
  }
  // Points covered during a flip: 180 degrees at 5 per step take 36 steps, a little more as whole frames.
  long flightPoints() const {
    constexpr float kFlipSteps = 36.0f * 1.05f;
    float distance = kFlipSteps * speed_;
    return static_cast<long>(std::ceil(distance / kPointSpacing));
  }

  // The driver accelerates below the planned speed and brakes well above it, step by step. A frame's
  // keys hold for all the steps in it, so the driver keeps, beside the scooter, the run it would make if
  // it could change keys at every step, and takes the keys that keep the scooter nearest that run: the
  // same ground in the same time at any frame rate. With one step a frame the two runs are one.
  struct Pace {
    float speed = 0.0f;     // of the step-by-step run
    float lead = 0.0f;      // world units the step-by-step run is ahead of the scooter
    float expected = 0.0f;  // the scooter's speed the keys taken should give
    bool started = false;
  };
  static constexpr float kPaceHorizon = 8.0f;  // steps ahead that a gap in speed is weighed at
  static constexpr float kMostLead = 1.0f;     // world units

  static float accelerated(float v) { return v < 1.0f ? v + kAccelerationPerStep : v; }
  static float steppedSpeed(float v, float wanted) {
    if (v < wanted) return accelerated(v);
    if (v > wanted + 0.02f) return v - kBrakingPerStep;
    return v;
  }

  void keepSpeed(int steps, Keys& keys) {
    // Where the keys did not act as expected (in the air, in a flip), the step-by-step run could not
    // have either: it starts again from the scooter's speed.
    if (!pace_.started || std::fabs(speed_ - pace_.expected) > 1e-6f) pace_.speed = speed_;
    pace_.started = true;
    const float wanted = plannedSpeed(progress_ + 1);
    if (steps == 0) {  // the keys do nothing this frame: held as a step would want them
      keys.forward = steppedSpeed(speed_, wanted) > speed_;
      keys.brake = steppedSpeed(speed_, wanted) < speed_;
      pace_.expected = speed_;
      return;
    }
    const int n = steps;
    float ideal = pace_.speed, idealDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
      ideal = steppedSpeed(ideal, wanted);
      idealDistance += ideal;
    }
    enum Choice { kCoast, kForward, kBrake };
    float bestCost = 1e30f, bestLead = 0.0f, bestSpeed = speed_;
    Choice best = kCoast;
    for (Choice choice : {kCoast, kForward, kBrake}) {
      float v = speed_, distance = 0.0f;
      for (int i = 0; i < n; ++i) {
        if (choice == kForward) v = accelerated(v);
        if (choice == kBrake) v -= kBrakingPerStep;
        distance += v;
      }
      const float lead = pace_.lead + idealDistance - distance;
      const float cost = std::fabs(lead + (ideal - v) * kPaceHorizon);
      if (cost < bestCost - 1e-7f) {
        bestCost = cost;
        best = choice;
        bestLead = lead;
        bestSpeed = v;
      }
    }
    keys.forward = best == kForward;
    keys.brake = best == kBrake;
    pace_.speed = ideal;
    pace_.lead = std::clamp(bestLead, -kMostLead, kMostLead);
    pace_.expected = bestSpeed;
  }

  // The line changes surface between two points: the flip starts as the scooter passes the first one.
  // Space is held for one frame only, since a flip ends in a frame where space, still held, would start
  // the next one.
  void flipWhereTheLineChangesSurface(const glm::vec3& at, Keys& keys) {
    switch (flipState_) {
      case FlipState::kDriving:
        if (onCeiling(point(progress_).y) == onCeiling(at.y)) return;
        // The line is already on the other surface: flip now.
        keys.flip = true;
        flipState_ = FlipState::kAsked;
        flipFrom_ = at.y;
        return;
      case FlipState::kAsked:
        // A flip lifts the axle at once; if it did not, the wheels were off the floor: ask again.
        if (std::fabs(at.y - flipFrom_) > 0.01f) {
          flipState_ = FlipState::kFlipping;
        } else {
          keys.flip = true;
        }
        return;
      case FlipState::kFlipping:
        if (onCeiling(at.y) != onCeiling(flipFrom_) && std::fabs(at.y) > 1.5f) {
          flipState_ = FlipState::kDriving;
          ++flipsDone_;
        }
        return;
    }
  }

  std::vector<glm::vec3> path_;
  std::vector<float> planned_;
  Tuning tuning_;
  long progress_ = 0;
  float speed_ = 0.0f;
  FlipState flipState_ = FlipState::kDriving;
  float flipFrom_ = 0.0f;
  int flipsDone_ = 0;
  float worstOffset_ = 0.0f;
  Pace pace_;
};

}  // namespace driving_bot
