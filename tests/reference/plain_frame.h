// The frame drawn the plain way, as reference for the renderer's speed-ups: the shadow pass draws every
// node lit with the lit-scene program, the scene pass draws every node with it in full, and every
// triangle of each. The post chain is the renderer's own. Leaves the frame in the window, unswapped.
#pragma once

struct Renderer;

// Whether the plain scene pass leaves out the backs of closed models as the renderer does. Leaving them
// out may change a few pixels where a crack in a model shows a back: references for the other speed-ups,
// which must match byte for byte, leave them out too.
enum class Backs { drawn, leftOutAsTheRendererDoes };

void drawPlainFrame(Renderer& renderer, Backs backs);
