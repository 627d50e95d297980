// The scooter's pictures: the tyre tread (a normal map, the wheels' bump texture) and the brushed metal
// of the body and the rider.
#include <cmath>
#include <string>

#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kSize = 512;

// Tread: blocks in a V pattern along v with a groove round the middle and rounded shoulders.
HeightField tread() {
  HeightField h(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (x + 0.5f) / kSize, v = 1.0f - (y + 0.5f) / kSize;
      float side = std::fabs(u - 0.5f);
      float phase = fract(v * 16.0f + side * 2.2f);
      float groove = smoothstep(0.0f, 0.06f, phase) * (1.0f - smoothstep(0.22f, 0.28f, phase));
      float centre = 1.0f - smoothstep(0.02f, 0.035f, side);
      float shoulder = smoothstep(0.44f, 0.5f, side);
      float rubber = tileFbm(x / 8.0f, y / 8.0f, kSize / 8, 3, 601u);
      float height = 1.0f - groove - centre;
      h.at(x, y) = std::max(0.0f, height) * 6.0f - shoulder * 3.0f + rubber * 0.8f;
    }
  return h;
}

// Brushed steel: fine streaks along u, a few long scratches and faint smudges.
Image brushedMetal() {
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float streak = tileFbmXY(x / 128.0f, y / 2.0f, kSize / 128, kSize / 2, 4, 611u);
      float fine = hashUnit(x / 4, y, 4, 612u);
      float smudge = tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, 613u);
      float scratch = tileFbmXY(x / 256.0f, y / 1.0f, kSize / 256, kSize, 2, 614u);
      float m =
          0.56f + 0.16f * (streak - 0.5f) + 0.05f * (fine - 0.5f) - 0.04f * smoothstep(0.55f, 0.8f, smudge);
      m += 0.15f * smoothstep(0.83f, 0.9f, scratch);
      img.at(x, y) = rgb(m * 0.97f, m, m * 1.04f);
    }
  return img;
}

}  // namespace

void paintVehicle(const std::string& dir) {
  writeImage(normalMap(tread(), 0.9f), dir + "tire.jpg", 95);
  writeImage(brushedMetal(), dir + "metal.jpg", 90);
}
