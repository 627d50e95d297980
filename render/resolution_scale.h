// How large the 3D picture is drawn against the window. Automatic mode watches the recent frame times
// and picks the largest scale that holds the target frame rate, in its typical frames and in its slowest
// tenth, changing it rarely and with hysteresis.
#pragma once

#include <array>

#include "platform/config.h"

struct ResolutionScale {
  // Starts from the configured mode: full size, the fixed scale, or full size under automatic control.
  explicit ResolutionScale(const Config& cfg);

  // One measured frame, in seconds. Only automatic mode moves the scale. Zero, negative and NaN times
  // are ignored; anything longer than a second counts as one second.
  void addFrame(float seconds);

  // Fraction of the window's width and height the 3D picture is drawn at, in [kMinScale, 1].
  float scale() const { return scale_; }

  // Mean scale over every frame measured so far (the current scale before the first): a benchmark figure.
  float averageScale() const;
  // How often automatic mode has moved the scale; a steady machine keeps this small.
  int changeCount() const { return changes_; }

  static constexpr float kMinScale = 0.4f;
  // Automatic mode only uses whole multiples of this: 0.4, 0.45, ..., 1. On the 800 x 600 window every
  // one of them gives whole pixels (40 x 30 per step), and small jitter cannot cause a resize.
  static constexpr int kStepsPerUnit = 20;
  // Frames per measurement; each decision looks at the median and the slowest tenth of one such window.
  static constexpr int kWindowFrames = 30;

 private:
  void measureAutomatic(float seconds);
  void decide(bool windowContradictsMove);
  int levelToHoldBudget(bool windowContradictsMove) const;
  float predictedSecondsAt(int level, float fixedShare) const;
  float predictedSecondsOneUp() const;
  void learnFromMove();
  void moveTo(int level);
  float windowLoad() const;

  ResolutionMode mode_ = ResolutionMode::full;
  float frameBudget_ = 1.0f / 60.0f;  // seconds a frame may take at the target frame rate
  float scale_ = 1.0f;

  // Automatic mode: the scale is level_ / kStepsPerUnit.
  int level_ = kStepsPerUnit;
  std::array<float, kWindowFrames> window_{};
  int windowCount_ = 0;
  int framesToSkip_ = 0;       // frames right after a start or a resize are not representative
  int framesSinceChange_ = 0;  // measured frames at the current level
  int upWait_ = 0;             // measured frames the current level must last before a step up
  bool lastMoveWasUp_ = false;
  // Window loads, smoothed across windows at the current level: what the decisions look at.
  float smoothedSeconds_ = 0.0f;
  // The share of the frame time that does not shrink with the pixel count, learnt across moves.
  float fixedShare_ = 0.0f;
  // Measured frame time at level + 1 over that at level, learnt from moves between neighbours (0: not yet).
  std::array<float, kStepsPerUnit + 1> upRatio_{};
  int previousLevel_ = 0;              // the level before the last move
  float previousSmoothedSeconds_ = 0;  // what it measured last
  bool justMoved_ = true;              // the next window is the first at this level

  double scaleSum_ = 0.0;
  long framesMeasured_ = 0;
  int changes_ = 0;
};
