// The post-processing chain: bright-pass, two blur passes, the glow mixed into the scene, and the speed
// blur. Each pass renders straight into the texture the next one reads, rather than drawing into a shared
// target and copying the result out, and no pass needs a mipmap level. The mix and the speed blur are
// one pass: the mix alone standing still, the speed blur adding the glow while moving.
//
// The glow works on a grid of one cell per 4 x 4 pixels, in textures of its own: the bright pass reads
// the full-detail picture, keeps what shines in each pixel and averages the block into its cell; the
// blurs run on the grid; the mix magnifies the grid with linear filtering. Small bright details (the
// digits on the number wheels, the stars) keep their glow at a sixteenth of the blur's cost.
//
// The speed blur's streaks are soft as well: the speed-blur file's own build draws them, with the glow, at
// half the picture's size, and its build with STREAKS_FINISH adds them onto each pixel's own colour at full
// size. Only that last read stays at full detail. A speed-blur file without that build is drawn at full
// size in one pass.
//
// A picture drawn smaller than the window is finished straight onto the window by the last pass, built
// with STRETCHED, which magnifies the picture and the streaks with linear filtering as it reads them.
#pragma once

#include <GL/glew.h>

struct ShaderProgram;

// The programs of the chain, the renderer's, and the full-screen quad they draw.
struct PostPrograms {
  const ShaderProgram* brightPass = nullptr;
  const ShaderProgram* blurAcross = nullptr;
  const ShaderProgram* blurDown = nullptr;
  const ShaderProgram* mix = nullptr;
  const ShaderProgram* speedBlur = nullptr;
  GLuint quadVao = 0;
};

struct PostChain {
  // The glow grid for a picture of the given size.
  void create(const PostPrograms& programs, int pictureWidth, int pictureHeight);

  // Makes the glow grid fit a picture of the new size.
  void resize(int pictureWidth, int pictureHeight);

  // Runs the chain on `scenePicture`, of the size last given, blurred for `speed`, and writes the
  // finished picture into `finalFbo` (0: the window).
  void draw(GLuint scenePicture, float speed, GLuint finalFbo) const;

  // Whether the chain can finish a picture smaller than the window straight onto the window at `speed`:
  // the shader files must have the builds for it.
  bool finishesOverWindow(float speed) const;
  // Runs the chain on `scenePicture`, smaller than the window, and draws its last pass over the whole
  // window, magnifying the picture as it finishes it. This takes the place of a stretch afterwards: no
  // picture-sized target for the finished picture, and one pass over the window instead of two.
  void drawOverWindow(GLuint scenePicture, float speed, int windowWidth, int windowHeight) const;

  // The glow grid: the bright-pass and the vertical blur write the first, the horizontal blur the second.
  GLuint glowTex[2] = {0, 0};
  // The speed blur's streaks with the glow, at half the picture's size.
  GLuint streakTex = 0;

  // Frames whose speed blur was drawn in two steps, streaks at half size: shows that they ran.
  mutable long halfSizeStreakFrames = 0;
  // Frames whose last pass drew a smaller picture over the window.
  mutable long stretchedFrames = 0;

  static constexpr int kGlowBlock = 4;  // pixels per glow cell in each direction

 private:
  void drawInto(GLuint scenePicture, float speed, GLuint finalFbo, int finalWidth, int finalHeight) const;

  PostPrograms programs_;
  GLuint glowFbo_[2] = {0, 0};
  GLuint streakFbo_ = 0;
  GLuint streaksFinish_ = 0;    // the speed blur's build that finishes the picture; 0: none
  GLuint stretchedFinish_ = 0;  // the same, finishing a smaller picture over the window; 0: none
  GLuint stretchedMix_ = 0;     // the mix's build that does so standing still; 0: none
  int width_ = 0;               // the picture's size
  int height_ = 0;
};
