// How large the 3D picture is drawn against the window. Automatic mode watches the recent frame times
// and picks the largest scale that holds the target frame rate, changing it rarely and with hysteresis.
#pragma once

#include "platform/config.h"

struct ResolutionScale {
  // Starts from the configured mode: full size, the fixed scale, or full size under automatic control.
  explicit ResolutionScale(const Config& cfg);

  // One measured frame, in seconds. Only automatic mode moves the scale.
  void addFrame(float seconds);

  // Fraction of the window's width and height the 3D picture is drawn at, in [kMinScale, 1].
  float scale() const { return scale_; }

  static constexpr float kMinScale = 0.5f;

 private:
  ResolutionMode mode_ = ResolutionMode::full;
  float targetFps_ = 60.0f;
  float scale_ = 1.0f;
};
