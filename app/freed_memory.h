// The game keeps the memory it frees mapped, for steady frame times (see startUp), so what a one-off burst
// frees would stay resident for the rest of the race. Two moments free a lot at once and do not come back
// every frame: the race's first seconds, which build the drawing code for what they show, and a change of
// the picture's size, which replaces every target of the old size. After each, what was freed goes back.
#pragma once

struct FreedMemory {
  // Call after every frame, with the race time and how often the picture has changed size so far.
  void afterFrame(float raceSeconds, int pictureResizes);

  int handBacks = 0;  // how often memory was handed back

  // By then the race has shown the course from the start.
  static constexpr float kFirstSeconds = 3.0f;

 private:
  bool pastFirstSeconds_ = false;
  int resizesSeen_ = 0;
};
