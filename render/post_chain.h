// The post-processing chain: bright-pass, two blur passes, the glow mixed into the scene, and the speed
// blur. Each pass renders straight into the texture the next one reads, where the plain chain would draw
// into bloomFbo and copy the result out, and no pass needs a mipmap level. The mix and the speed blur are
// one pass: the mix alone standing still, the speed blur adding the glow while moving.
//
// The glow works on a grid of one cell per 4 x 4 pixels, in textures of its own: the bright pass reads
// the full-detail picture, keeps what shines in each pixel and averages the block into its cell; the
// blurs run on the grid; the mix magnifies the grid with linear filtering. Small bright details (the
// digits on the number wheels, the stars) keep their glow at a sixteenth of the blur's cost.
#pragma once

#include <GL/glew.h>

struct Renderer;

struct PostChain {
  // The framebuffers that render into the copy textures, and the glow grid for a picture of the given
  // size. Needs the renderer's textures and programs.
  void create(const Renderer& renderer, int pictureWidth, int pictureHeight);

  // Makes the glow grid fit a picture of the new size; the copy textures must already have it.
  void resize(int pictureWidth, int pictureHeight);

  // Runs the chain on the renderer's scene picture, of the size last given, and writes the finished
  // picture into `finalFbo` (0: the window).
  void draw(const Renderer& renderer, GLuint finalFbo) const;

  // The glow grid: the bright-pass and the vertical blur write the first, the horizontal blur the second.
  GLuint glowTex[2] = {0, 0};
  GLuint copyFboB = 0;  // renders into the renderer's copyTexB: the finished picture when it is scaled

  static constexpr int kGlowBlock = 4;  // pixels per glow cell in each direction

 private:
  GLuint glowFbo_[2] = {0, 0};
  int width_ = 0;  // the picture's size
  int height_ = 0;
};
