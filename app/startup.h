// Everything the game does before its first frame.
#pragma once

struct Renderer;

// Reads the configuration, opens the window, builds the lit-scene program, assembles the world and creates
// the frame clock; the renderer then holds the scene and the clock. Null when no window with an OpenGL 3.2
// core context could be opened (the reason is printed).
Renderer* startUp();

// Announces the race and starts its clock at zero, so that loading time never counts as race time.
void startFirstRace(Renderer& renderer);
