// Pieces of the sound generator that live in files of their own.
#pragma once

#include "sound_buffer.h"

// The music loop "never_ever_land.ogg": stereo, an exact whole number of bars, its tails folded onto its
// start so that it loops without a click. Levelled for playback at volume 0.4 under the engine.
Sound music();
