#include "render/resolution_scale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinLevel = 8;  // kMinScale in steps of 1 / kStepsPerUnit
static_assert(kMinLevel == static_cast<int>(ResolutionScale::kMinScale * ResolutionScale::kStepsPerUnit));

constexpr float kDefaultTargetFps = 60.0f;
// A frame that took longer was a stall (a dragged window, a debugger), not the cost of the picture.
constexpr float kMaxFrameSeconds = 1.0f;
// The first frames after start-up or a resize pay for new targets and first draws.
constexpr int kSettleFrames = 3;

// Step down only when the load misses the budget by more than this: a machine synchronised to the
// display measures frames right at the budget, with jitter on both sides, and must stay where it is.
constexpr float kSlowTolerance = 1.02f;
// A step down aims just below the budget. Aiming lower dropped two or three levels for a miss of a few
// per cent, and the climb back takes a window per level after the wait: on a course whose load changes
// from stretch to stretch, the picture spent most of the race smaller than it had to be.
constexpr float kDownAim = 0.97f;
// At most this many steps at once: far enough to leave a slow full-size start within a second or two.
constexpr int kMaxStepsDown = 6;
// A step up needs the predicted frame time at the next level to stay this far below the budget.
constexpr float kUpHeadroom = 0.97f;

// After a step down the scale stays put at least this long before it tries to go up again ...
constexpr int kUpWaitFrames = 120;
// ... and twice as long each time a step up had to be taken back within kBounceFrames, up to a limit.
constexpr int kBounceFrames = 300;
constexpr int kMaxUpWaitFrames = 7200;

// The slowest tenth of the frames may take this much of the budget: at a target of 60 fps, 48 fps.
constexpr float kSlowTenthAllowance = 1.25f;
// A frame slower than this many budgets is a stall, not the cost of the picture.
constexpr float kStallFactor = 4.0f;

// Weight of a new window's load in the smoothed frame time: about three seconds of memory at 60 fps, so
// that a heavier stretch of a second does not move the scale.
constexpr float kSmoothing = 0.15f;
// A window whose load is below this share of the smoothed one replaces it.
constexpr float kMuchLighter = 0.7f;

// Some work (geometry, the final pass) does not shrink with the picture; never trust more than this.
constexpr float kMaxFixedShare = 0.8f;
// A share learnt from two windows on a course whose load changes on its own is often far too high, and
// with it a miss of a few per cent took the picture down six steps at once, from where it climbs back one
// step per window after a wait. Stepping down, the controller trusts no more than this; if that was not
// enough, the next window steps down again.
constexpr float kMaxFixedShareDown = 0.5f;

float levelToScale(int level) {
  return static_cast<float>(level) / ResolutionScale::kStepsPerUnit;
}

// How many times the pixels of `level` the next level up draws.
float pixelRatioOneUp(int level) {
  const float ratio = static_cast<float>(level + 1) / static_cast<float>(level);
  return ratio * ratio;
}

float fixedScaleFrom(const Config& cfg) {
  if (std::isnan(cfg.resolutionScale)) return 1.0f;
  return std::clamp(cfg.resolutionScale, ResolutionScale::kMinScale, 1.0f);
}

float frameBudgetFrom(const Config& cfg) {
  const bool usable = cfg.targetFps > 0.0f && std::isfinite(cfg.targetFps);
  return 1.0f / (usable ? cfg.targetFps : kDefaultTargetFps);
}

}  // namespace

ResolutionScale::ResolutionScale(const Config& cfg) : mode_(cfg.resolutionMode) {
  if (mode_ == ResolutionMode::fixed) scale_ = fixedScaleFrom(cfg);
  if (mode_ == ResolutionMode::automatic) {
    frameBudget_ = frameBudgetFrom(cfg);
    framesToSkip_ = kSettleFrames;
    upWait_ = kUpWaitFrames;
  }
}

void ResolutionScale::addFrame(float seconds) {
  if (!(seconds > 0.0f)) return;  // also false for NaN
  seconds = std::min(seconds, kMaxFrameSeconds);
  scaleSum_ += scale_;
  ++framesMeasured_;
  if (mode_ == ResolutionMode::automatic) measureAutomatic(seconds);
}

float ResolutionScale::averageScale() const {
  return framesMeasured_ == 0 ? scale_ : static_cast<float>(scaleSum_ / static_cast<double>(framesMeasured_));
}

void ResolutionScale::measureAutomatic(float seconds) {
  if (framesToSkip_ > 0) {
    --framesToSkip_;
    return;
  }
  ++framesSinceChange_;
  window_[windowCount_++] = seconds;
  if (windowCount_ < kWindowFrames) return;
  windowCount_ = 0;
  // Smoothing across windows keeps the noise of a machine that sits right at the budget from reading as
  // a change of load. A window far lighter than that is no noise: the heavy moment is over, and the
  // picture may start to grow back at once instead of after the smoothing has forgotten it.
  const float load = windowLoad();
  // The first window at a new level is taken whole, unsmoothed, and a slow stretch in it once took the
  // picture down six steps at once. Where it misses the budget and came out slower than the level before,
  // it contradicts the move (a step up is taken only from a level well within the budget; a step down
  // should have made frames faster), and it is no ground for a prediction.
  const bool contradictsMove = justMoved_ && previousLevel_ != 0 && load > previousSmoothedSeconds_;
  if (justMoved_) {
    smoothedSeconds_ = load;
    learnFromMove();
    justMoved_ = false;
  } else if (load < smoothedSeconds_ * kMuchLighter) {
    smoothedSeconds_ = load;
  } else {
    smoothedSeconds_ += kSmoothing * (load - smoothedSeconds_);
  }
  decide(contradictsMove);
}

// What the window asks of the budget: its median frame time, or its slowest tenth scaled down by the
// allowance, whichever is more. A frame rate is felt in its slow frames as much as in its typical ones.
// Stalls are no part of the tail: the slowest tenth is read among the frames below the stall limit.
float ResolutionScale::windowLoad() const {
  std::array<float, kWindowFrames> sorted = window_;
  std::sort(sorted.begin(), sorted.end());
  const float median = sorted[kWindowFrames / 2];
  const float stall = frameBudget_ * kStallFactor;
  auto tail = sorted.begin() + kWindowFrames * 9 / 10;
  while (tail != sorted.begin() && *tail > stall) --tail;
  return std::max(median, std::min(*tail, stall) / kSlowTenthAllowance);
}

void ResolutionScale::decide(bool windowContradictsMove) {
  if (smoothedSeconds_ > frameBudget_ * kSlowTolerance) {
    if (level_ > kMinLevel) moveTo(levelToHoldBudget(windowContradictsMove));
    return;
  }
  const int wait = lastMoveWasUp_ ? 0 : upWait_;
  if (level_ < kStepsPerUnit && framesSinceChange_ >= wait &&
      predictedSecondsOneUp() < frameBudget_ * kUpHeadroom) {
    moveTo(level_ + 1);
  }
}

// The largest level at most kMaxStepsDown below that is predicted to hold the aim, else the lowest of them.
// A step down trusts a fixed share of at most kMaxFixedShareDown: see there.
// A window that contradicts the last move takes one step: after a step up, back to the level that held the
// budget; after a step down, one further. The next window, smoothed, says whether more is needed.
int ResolutionScale::levelToHoldBudget(bool windowContradictsMove) const {
  if (windowContradictsMove) return level_ - 1;
  const int lowest = std::max(kMinLevel, level_ - kMaxStepsDown);
  const float fixedShare = std::min(fixedShare_, kMaxFixedShareDown);
  for (int level = level_ - 1; level > lowest; --level) {
    if (predictedSecondsAt(level, fixedShare) <= frameBudget_ * kDownAim) return level;
  }
  return lowest;
}

// The frame time at another level: the fixed share stays, the rest follows the pixel count.
float ResolutionScale::predictedSecondsAt(int level, float fixedShare) const {
  const float ratio = static_cast<float>(level) / static_cast<float>(level_);
  return smoothedSeconds_ * (fixedShare + (1.0f - fixedShare) * ratio * ratio);
}

// What was measured one level up, where known, beats the model: it remembers a step up that failed.
float ResolutionScale::predictedSecondsOneUp() const {
  const float modelled = predictedSecondsAt(level_ + 1, fixedShare_);
  const float measuredRatio = upRatio_[static_cast<size_t>(level_)];
  return measuredRatio > 0.0f ? std::max(modelled, smoothedSeconds_ * measuredRatio) : modelled;
}

// The times before and after a move give the two parts of a frame, fixed + perPixel * scale², and
// between neighbouring levels the ratio of their times.
void ResolutionScale::learnFromMove() {
  if (previousLevel_ == 0) return;  // no move yet
  const int lower = std::min(level_, previousLevel_);
  if (std::abs(level_ - previousLevel_) == 1) {
    const float upper = level_ > previousLevel_ ? smoothedSeconds_ : previousSmoothedSeconds_;
    const float measured = upper / (level_ > previousLevel_ ? previousSmoothedSeconds_ : smoothedSeconds_);
    // One step up costs at most its share of new pixels. Anything beyond that was a heavier stretch of
    // the course coming along with the move: remembered, it would keep the scale below this level for good.
    const float ratio = std::min(measured, pixelRatioOneUp(lower));
    float& known = upRatio_[static_cast<size_t>(lower)];
    known = known > 0.0f ? 0.5f * (known + ratio) : ratio;
  }
  const float previous = levelToScale(previousLevel_);
  const float area = scale_ * scale_ - previous * previous;
  const float perPixel = (smoothedSeconds_ - previousSmoothedSeconds_) / area;
  if (!(perPixel > 0.0f)) return;  // noise or a change of load in between: nothing to learn
  const float fixed = smoothedSeconds_ - perPixel * scale_ * scale_;
  fixedShare_ = std::clamp(fixed / smoothedSeconds_, 0.0f, kMaxFixedShare);
}

void ResolutionScale::moveTo(int level) {
  const bool up = level > level_;
  if (!up) {
    const bool bounce = lastMoveWasUp_ && framesSinceChange_ < kBounceFrames;
    upWait_ = bounce ? std::min(upWait_ * 2, kMaxUpWaitFrames) : kUpWaitFrames;
  }
  lastMoveWasUp_ = up;
  previousLevel_ = level_;
  previousSmoothedSeconds_ = smoothedSeconds_;
  justMoved_ = true;
  level_ = level;
  scale_ = levelToScale(level);
  ++changes_;
  framesSinceChange_ = 0;
  windowCount_ = 0;
  framesToSkip_ = kSettleFrames;
}
