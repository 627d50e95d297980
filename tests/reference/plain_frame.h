// The frame drawn the plain way, as reference for the renderer's speed-ups: the shadow pass draws every
// node lit with the lit-scene program, the scene pass draws every node with it in full, and every
// triangle of each. The post chain is the renderer's own. Leaves the frame in the window, unswapped.
#pragma once

struct Renderer;

void drawPlainFrame(Renderer& renderer);
