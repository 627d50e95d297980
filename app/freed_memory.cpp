/*
 * Trims the heap when the resize count differs from the last trim's.
 */
#include "app/freed_memory.h"

#include <malloc.h>

void FreedMemory::afterFrame(float raceSeconds, int pictureResizes) {
  if (raceSeconds < kFirstSeconds) return;
  // Resizes during the first seconds share the first trim.
  if (pastFirstSeconds_ && pictureResizes == resizesSeen_) return;
  pastFirstSeconds_ = true;
  resizesSeen_ = pictureResizes;
  malloc_trim(0);
  ++handBacks;
}
