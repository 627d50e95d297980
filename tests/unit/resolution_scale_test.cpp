// Guards the automatic resolution scale against the ways such a controller goes wrong: not reacting to
// slow frames or never coming back, pumping between two sizes near the boundary, jumping at a single
// stall, sinking below the floor, being thrown by nonsense frame times, and full or fixed mode moving;
// trying again and again a larger picture that has to be taken back each time; and, on a course whose load
// changes from stretch to stretch, sinking far below the size its frames allow and staying there.
#include "render/resolution_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kBudget60 = 1.0f / 60.0f;

Config automaticConfig(float targetFps = 60.0f) {
  Config cfg;
  cfg.resolutionMode = ResolutionMode::automatic;
  cfg.targetFps = targetFps;
  return cfg;
}

// A simulated machine: a frame costs a fixed part plus a part that grows with the pixel count, with
// repeatable noise of up to +-noise of the frame time.
struct Machine {
  float fixedMs = 5.0f;
  float fullPixelMs = 10.0f;  // the pixel part at scale 1
  float noise = 0.0f;
  unsigned state = 1;

  float exactSeconds(float scale) const { return (fixedMs + fullPixelMs * scale * scale) / 1000.0f; }
  float frameSeconds(float scale) {
    state = state * 1103515245u + 12345u;
    const float unit = static_cast<float>((state >> 8) & 0xffff) / 65535.0f;  // [0, 1]
    return exactSeconds(scale) * (1.0f + noise * (2.0f * unit - 1.0f));
  }
  // The largest scale of the controller's steps whose exact frame time holds the budget, or the floor.
  float largestHoldingScale(float budget) const {
    for (int level = ResolutionScale::kStepsPerUnit; level > 8; --level) {
      const float scale = static_cast<float>(level) / ResolutionScale::kStepsPerUnit;
      if (exactSeconds(scale) <= budget) return scale;
    }
    return ResolutionScale::kMinScale;
  }
};

void run(ResolutionScale& controller, Machine& machine, int frames) {
  for (int i = 0; i < frames; ++i) controller.addFrame(machine.frameSeconds(controller.scale()));
}

void runSteady(ResolutionScale& controller, float seconds, int frames) {
  for (int i = 0; i < frames; ++i) controller.addFrame(seconds);
}

TEST(ResolutionScale, SlowFramesLowerTheScaleAndFastFramesRaiseItBack) {
  ResolutionScale controller(automaticConfig());
  Machine machine{6.0f, 20.0f, 0.05f};  // 26 ms at full size, about 15.8 ms at 0.7
  run(controller, machine, 2000);
  EXPECT_LT(controller.scale(), 1.0f);
  EXPECT_LE(machine.exactSeconds(controller.scale()), kBudget60);
  EXPECT_NEAR(controller.scale(), machine.largestHoldingScale(kBudget60), 0.051f);

  machine = Machine{3.0f, 8.0f, 0.05f};  // the load goes away
  run(controller, machine, 2000);
  EXPECT_EQ(controller.scale(), 1.0f);
}

TEST(ResolutionScale, ReachesTheScaleWithinSecondsAndStaysThere) {
  ResolutionScale controller(automaticConfig());
  Machine machine{4.0f, 30.0f, 0.05f};  // 34 ms at full size: 30 fps, as the game without scaling
  run(controller, machine, 600);        // ten seconds at 60 fps
  const float reached = controller.scale();
  EXPECT_EQ(reached, machine.largestHoldingScale(kBudget60));
  const int changes = controller.changeCount();
  run(controller, machine, 20000);
  EXPECT_EQ(controller.scale(), reached);
  EXPECT_EQ(controller.changeCount(), changes);
}

// Machines whose frame time lands near the budget at some step, with noise: over a long run the
// scale settles and changes only a handful of times, and where it settles holds the target.
TEST(ResolutionScale, SteadyFramesNearTheBoundaryDoNotOscillate) {
  struct BoundaryCase {
    const char* name;
    Machine machine;
  };
  const std::vector<BoundaryCase> cases = {
      {"just_holds_at_0.75", {4.0f, 22.5f, 0.10f}},      {"just_misses_at_0.75", {4.0f, 22.7f, 0.10f}},
      {"half_way_between_steps", {5.0f, 22.0f, 0.10f}},  {"mostly_fixed_cost", {12.0f, 8.0f, 0.10f}},
      {"no_fixed_cost", {0.0f, 30.0f, 0.10f}},           {"very_noisy", {6.0f, 20.0f, 0.30f}},
      {"full_size_at_the_budget", {6.0f, 10.6f, 0.10f}},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionScale controller(automaticConfig());
    Machine machine = c.machine;
    run(controller, machine, 2000);
    const int changesWhileSettling = controller.changeCount();
    run(controller, machine, 60 * 60 * 10);  // ten minutes at 60 fps
    EXPECT_LE(controller.changeCount() - changesWhileSettling, 4);
    EXPECT_LE(controller.changeCount(), 12);
    EXPECT_LE(machine.exactSeconds(controller.scale()), kBudget60 * 1.02f);
    EXPECT_GE(controller.scale(), machine.largestHoldingScale(kBudget60) - 0.051f);
  }
}

// A machine whose typical frame holds the budget at full size but whose every fifth frame takes 1.8
// times as long: the slowest tenth may take 1.25 budgets, so the scale comes down till it does, and no
// further than a step beyond.
TEST(ResolutionScale, ASlowTenthLowersTheScaleTillItHoldsItsAllowance) {
  ResolutionScale controller(automaticConfig());
  Machine machine{4.0f, 10.0f, 0.02f};  // 14 ms typical at full size, 25 ms in the slow frames
  const float slowFactor = 1.8f;
  auto runWithSlowFifth = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const float seconds = machine.frameSeconds(controller.scale());
      controller.addFrame(i % 5 == 0 ? seconds * slowFactor : seconds);
    }
  };
  runWithSlowFifth(3000);
  const int changesWhileSettling = controller.changeCount();
  const float allowance = kBudget60 * 1.25f / slowFactor;  // what the typical frame may take
  EXPECT_LT(controller.scale(), 1.0f);
  EXPECT_LE(machine.exactSeconds(controller.scale()), allowance * 1.02f);
  EXPECT_GE(controller.scale(), machine.largestHoldingScale(allowance) - 0.051f);
  runWithSlowFifth(60 * 60 * 5);
  EXPECT_LE(controller.changeCount() - changesWhileSettling, 4) << "and it stays there";
}

// A machine that heats up: a second after the picture grows past 0.75 its frames take 30% longer, and
// they are fast again once it shrinks back. A step up to 0.8 holds the budget at first and must be taken
// back soon after: the controller has to wait longer and longer before it tries again, or it pumps. But
// not for ever: once the machine stops heating, the larger picture comes back within a few minutes.
TEST(ResolutionScale, AStepUpThatHasToBeTakenBackIsTriedLessAndLessOften) {
  ResolutionScale controller(automaticConfig());
  Machine machine{4.0f, 18.0f, 0.05f};  // 14.1 ms at 0.75, 15.5 ms at 0.8, 20.2 ms there when hot
  int framesHot = 0;
  bool heats = true;
  auto runHeating = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      framesHot = heats && controller.scale() > 0.76f ? framesHot + 1 : 0;
      const float seconds = machine.frameSeconds(controller.scale());
      controller.addFrame(framesHot > 60 ? seconds * 1.3f : seconds);
    }
  };
  runHeating(60 * 60);
  const int changesInTheFirstMinute = controller.changeCount();
  runHeating(60 * 60 * 10);
  EXPECT_LE(controller.changeCount() - changesInTheFirstMinute, 30) << "at most three changes a minute";
  EXPECT_GE(controller.scale(), 0.7f);

  heats = false;
  runHeating(60 * 60 * 3);
  EXPECT_EQ(controller.scale(), machine.largestHoldingScale(kBudget60)) << "back within three minutes";
}

// A race: the load rises and falls from stretch to stretch of the course, by up to a quarter either way,
// over the seconds a stretch lasts. The scale has to follow it both ways, keeping the race's median at
// the target and its 5th percentile above 45 fps, and average close to what the best scale at each
// moment would give. Deep drops for a small miss and slow climbs back leave frames unused.
TEST(ResolutionScale, OnACourseOfHeavierAndLighterStretchesTheScaleFollowsTheLoad) {
  struct CourseCase {
    const char* name;
    Machine machine;
    float swing;       // the pixel part varies by this fraction either way
    int periodFrames;  // one heavier and one lighter stretch
  };
  const std::vector<CourseCase> cases = {
      {"ten_second_stretches", {6.0f, 12.0f, 0.10f}, 0.25f, 600},
      {"five_second_stretches", {6.0f, 12.0f, 0.10f}, 0.25f, 300},
      {"noisy", {7.0f, 11.0f, 0.20f}, 0.20f, 400},
  };
  for (const CourseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionScale controller(automaticConfig());
    Machine machine = c.machine;
    std::vector<float> frames;
    double bestScaleSum = 0.0;
    const int raceFrames = 20000;
    for (int i = 0; i < raceFrames; ++i) {
      const float load = 1.0f + c.swing * std::sin(6.2831853f * static_cast<float>(i) / c.periodFrames);
      Machine atThisStretch = machine;
      atThisStretch.fullPixelMs *= load;
      bestScaleSum += atThisStretch.largestHoldingScale(kBudget60);
      const float seconds = machine.frameSeconds(controller.scale());
      const float frameSeconds =
          seconds * atThisStretch.exactSeconds(controller.scale()) / machine.exactSeconds(controller.scale());
      frames.push_back(frameSeconds);
      controller.addFrame(frameSeconds);
    }
    std::sort(frames.begin(), frames.end());
    EXPECT_LE(frames[frames.size() / 2], kBudget60) << "median at least 60 fps";
    EXPECT_LE(frames[frames.size() * 95 / 100], 1.0f / 45.0f) << "5th percentile at least 45 fps";
    EXPECT_GE(controller.averageScale(), bestScaleSum / raceFrames - 0.035);
  }
}

// A step up that happens to meet a heavier stretch measures far more than the step's pixels cost. Taken
// for the cost of the step, it would keep the scale below that level for the rest of the race.
TEST(ResolutionScale, AHeavierStretchMetByAStepUpDoesNotHoldTheScaleDownForGood) {
  struct BurstCase {
    const char* name;
    float factor;
    int frames;
  };
  const std::vector<BurstCase> cases = {{"a_second_half_as_heavy_again", 1.5f, 60},
                                        {"two_and_a_half_seconds_a_third_heavier", 1.3f, 150}};
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionScale controller(automaticConfig());
    Machine machine{6.0f, 20.0f, 0.05f};  // settles at 0.7
    run(controller, machine, 3000);
    machine = Machine{6.0f, 16.0f, 0.05f};  // lighter: 0.8 holds
    const float settled = controller.scale();
    int burstFrame = -1;
    for (int i = 0; i < 60 * 60 * 3; ++i) {
      if (burstFrame < 0 && controller.scale() > settled) burstFrame = 0;  // the first step up
      const float seconds = machine.frameSeconds(controller.scale());
      const bool heavier = burstFrame >= 0 && burstFrame++ < c.frames;
      controller.addFrame(heavier ? seconds * c.factor : seconds);
    }
    EXPECT_GE(controller.scale(), machine.largestHoldingScale(kBudget60) - 0.051f);
  }
}

// The first window at a new level is taken whole, unsmoothed. A slow stretch that falls into it says
// nothing of the level's cost: it may cost the picture one step, not the six a prediction from it took.
TEST(ResolutionScale, ASlowStretchRightAfterAMoveCostsOneStep) {
  struct MoveCase {
    const char* name;
    Machine settledOn;
    Machine thenOn;
  };
  const std::vector<MoveCase> cases = {
      {"after_a_step_up", {6.0f, 20.0f, 0.05f}, {6.0f, 16.0f, 0.05f}},    // 0.7 holds, then 0.8
      {"after_a_step_down", {6.0f, 16.0f, 0.05f}, {6.0f, 20.0f, 0.05f}},  // 0.8 holds, then 0.7
  };
  constexpr float kSlower = 1.6f;
  constexpr int kFirstWindow = 3 + ResolutionScale::kWindowFrames;  // the settling frames, then the window
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionScale controller(automaticConfig());
    Machine machine = c.settledOn;
    run(controller, machine, 3000);
    machine = c.thenOn;
    const float from = controller.scale();
    const int changes = controller.changeCount();
    while (controller.changeCount() == changes) controller.addFrame(machine.frameSeconds(controller.scale()));
    const float movedTo = controller.scale();
    for (int i = 0; i < kFirstWindow; ++i) controller.addFrame(machine.frameSeconds(movedTo) * kSlower);
    EXPECT_GE(controller.scale(), std::min(from, movedTo) - 0.051f);
    run(controller, machine, 60 * 60 * 3);
    EXPECT_GE(controller.scale(), machine.largestHoldingScale(kBudget60) - 0.051f);
  }
}

TEST(ResolutionScale, MachinesThatHoldTheTargetStayAtFullSize) {
  struct HoldingCase {
    const char* name;
    float targetFps;
    Machine machine;
  };
  const std::vector<HoldingCase> cases = {
      {"fast", 60.0f, {2.0f, 4.0f, 0.1f}},
      {"synchronised_to_the_display", 60.0f, {0.0f, 1000.0f / 60.0f, 0.01f}},
      {"lower_target", 30.0f, {10.0f, 20.0f, 0.1f}},
  };
  for (const HoldingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolutionScale controller(automaticConfig(c.targetFps));
    Machine machine = c.machine;
    run(controller, machine, 20000);
    EXPECT_EQ(controller.scale(), 1.0f);
    EXPECT_EQ(controller.changeCount(), 0);
    EXPECT_EQ(controller.averageScale(), 1.0f);
  }
}

TEST(ResolutionScale, SpikesAreIgnored) {
  ResolutionScale atFull(automaticConfig());
  for (int i = 0; i < 20000; ++i) atFull.addFrame(i % 7 == 0 ? 0.2f : 0.010f);
  EXPECT_EQ(atFull.scale(), 1.0f);
  EXPECT_EQ(atFull.changeCount(), 0);

  // Settled below full size, a burst of stalls moves nothing either.
  ResolutionScale settled(automaticConfig());
  Machine machine{6.0f, 20.0f, 0.0f};
  run(settled, machine, 3000);
  const float reached = settled.scale();
  const int changes = settled.changeCount();
  for (int i = 0; i < 3000; ++i) {
    settled.addFrame(i % 5 == 0 ? 2.0f : machine.frameSeconds(settled.scale()));
  }
  EXPECT_EQ(settled.scale(), reached);
  EXPECT_EQ(settled.changeCount(), changes);
}

TEST(ResolutionScale, NeverBelowTheFloor) {
  for (float seconds : {0.05f, 1.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(seconds);
    ResolutionScale controller(automaticConfig());
    float lowest = 1.0f;
    for (int i = 0; i < 5000; ++i) {
      controller.addFrame(seconds);
      lowest = std::min(lowest, controller.scale());
    }
    EXPECT_EQ(lowest, ResolutionScale::kMinScale);
    EXPECT_EQ(controller.scale(), ResolutionScale::kMinScale);
    EXPECT_LE(controller.changeCount(), 6);  // small steps all the way down, then still
  }
}

TEST(ResolutionScale, NonsenseFrameTimesAreIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ResolutionScale controller(automaticConfig());
  for (int i = 0; i < 20000; ++i) {
    controller.addFrame(0.010f);
    for (float nonsense : {0.0f, -0.5f, -std::numeric_limits<float>::infinity(), nan}) {
      controller.addFrame(nonsense);
    }
  }
  EXPECT_EQ(controller.scale(), 1.0f);
  EXPECT_EQ(controller.changeCount(), 0);
  EXPECT_EQ(controller.averageScale(), 1.0f);
}

// Unusable targets fall back to 60 fps instead of dividing by zero or never holding.
TEST(ResolutionScale, UnusableTargetMeansSixty) {
  for (float target :
       {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(target);
    ResolutionScale controller(automaticConfig(target));
    runSteady(controller, 0.015f, 2000);  // holds 60
    EXPECT_EQ(controller.scale(), 1.0f);
    runSteady(controller, 0.025f, 2000);  // misses 60
    EXPECT_LT(controller.scale(), 1.0f);
  }
}

TEST(ResolutionScale, FullAndFixedModesNeverMove) {
  struct ModeCase {
    const char* name;
    ResolutionMode mode;
    float configuredScale;
    float expected;
  };
  const std::vector<ModeCase> cases = {
      {"full", ResolutionMode::full, 0.6f, 1.0f},
      {"fixed", ResolutionMode::fixed, 0.75f, 0.75f},
      {"fixed_floor", ResolutionMode::fixed, 0.4f, 0.4f},
      {"fixed_one", ResolutionMode::fixed, 1.0f, 1.0f},
      {"fixed_below_floor", ResolutionMode::fixed, 0.1f, 0.4f},
      {"fixed_above_one", ResolutionMode::fixed, 3.0f, 1.0f},
      {"fixed_nan", ResolutionMode::fixed, std::numeric_limits<float>::quiet_NaN(), 1.0f},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg;
    cfg.resolutionMode = c.mode;
    cfg.resolutionScale = c.configuredScale;
    ResolutionScale controller(cfg);
    EXPECT_EQ(controller.scale(), c.expected);
    for (float seconds : {0.5f, 0.001f, 0.1f}) {
      runSteady(controller, seconds, 1000);
      EXPECT_EQ(controller.scale(), c.expected);
    }
    EXPECT_EQ(controller.changeCount(), 0);
    EXPECT_EQ(controller.averageScale(), c.expected);
  }
}

TEST(ResolutionScale, AverageScaleWeighsEveryFrame) {
  ResolutionScale controller(automaticConfig());
  EXPECT_EQ(controller.averageScale(), 1.0f);
  double sum = 0.0;
  int frames = 0;
  Machine machine{6.0f, 20.0f, 0.05f};
  for (int i = 0; i < 3000; ++i) {
    sum += controller.scale();
    ++frames;
    controller.addFrame(machine.frameSeconds(controller.scale()));
  }
  EXPECT_LT(controller.averageScale(), 1.0f);
  EXPECT_NEAR(controller.averageScale(), sum / frames, 1e-5);
}

}  // namespace
