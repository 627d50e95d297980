// Skins of the two big obstacles: the space station's hull and the ghoul.
#include <cmath>
#include <string>
#include <vector>

#include "image_gen.h"
#include "noise.h"

namespace {

// Paints two square skins, 1024 pixels a side, and writes each as a JPEG. The hull starts as one
// square that splitPanels cuts into a list of panels; stationHull then gives each panel a tone and
// a style, fills its pixels and scatters beacons on top. The ghoul's skin has no such layout and
// is layered pixel by pixel from noise. Seeds are fixed, and one Rng runs through cutting, styling
// and beacons in turn, so an added or dropped draw changes what is drawn after it.
constexpr int kSize = 1024;

struct Panel {
  // x0 and y0 lie inside the panel, x1 and y1 just outside, so two halves share the cut coordinate
  // without overlapping.
  int x0, y0, x1, y1;
};

// Splits the hull into panels by recursive cuts, so panel sizes vary like real plating.
void splitPanels(Rng& rng, Panel p, int depth, std::vector<Panel>& out) {
  int w = p.x1 - p.x0, h = p.y1 - p.y0;
  // Starting from depth 7, the random stop only comes into play after five levels of cuts, which
  // keeps huge blank panels out.
  if (depth == 0 || (w < 96 && h < 96) || (depth < 3 && rng.uniform() < 0.2f)) {
    out.push_back(p);
    return;
  }
  bool vertical = w > h ? rng.uniform() < 0.8f : rng.uniform() < 0.2f;
  int span = vertical ? w : h;
  int cut = 16 * static_cast<int>(std::round(rng.range(0.3f, 0.7f) * span / 16.0f));
  // A side of 16 pixels rounds to a cut of 0 or 16; either would leave one half empty, so the
  // panel stays whole.
  if (cut <= 0 || cut >= span) {
    out.push_back(p);
    return;
  }
  Panel a = p, b = p;
  if (vertical) {
    a.x1 = b.x0 = p.x0 + cut;
  } else {
    a.y1 = b.y0 = p.y0 + cut;
  }
  splitPanels(rng, a, depth - 1, out);
  splitPanels(rng, b, depth - 1, out);
}

// Hull plating in greys with panel seams, rows of lit windows, red and white markings and small greebles.
Image stationHull() {
  Image img(kSize, kSize);
  std::vector<Panel> panels;
  Rng rng(801u);
  splitPanels(rng, {0, 0, kSize, kSize}, 7, panels);
  for (const Panel& p : panels) {
    float tone = rng.range(0.35f, 0.62f);
    float warm = rng.range(-0.03f, 0.03f);
    int style = static_cast<int>(rng.next() % 7);  // 0-1 windows, 2 stripes, 3 vents, else plain
    // Drawn even for panels without windows, so the style does not shift the random numbers that
    // follow.
    float windowPitch = rng.range(14.0f, 22.0f);
    for (int y = p.y0; y < p.y1; ++y)
      for (int x = p.x0; x < p.x1; ++x) {
        float n = tileFbm(x / 32.0f, y / 32.0f, kSize / 32, 4, 802u);
        float lx = static_cast<float>(x - p.x0), ly = static_cast<float>(y - p.y0);
        float inset = std::min(std::min(lx, p.x1 - 1 - lx), std::min(ly, p.y1 - 1 - ly));
        float t = tone + 0.08f * (n - 0.5f);
        Color c = rgb(t + warm, t, t - warm);
        if (style <= 1 && inset > 10.0f) {
          float wx = fract(lx / windowPitch), wy = fract(ly / (windowPitch * 1.6f));
          // At a pitch of 20 a window is about 10 pixels wide in a 20-pixel column and 13 high in
          // a 32-pixel row.
          float window = band(wx, 0.25f, 0.75f, 0.02f) * band(wy, 0.3f, 0.7f, 0.02f);
          bool lit = hashUnit(static_cast<int>(lx / windowPitch) + p.x0,
                              static_cast<int>(ly / windowPitch) + p.y0, 5, 803u) < 0.7f;
          Color glass = lit ? rgb(1.0f, 0.85f, 0.5f) : rgb(0.05f, 0.07f, 0.1f);
          c = lerp(c, glass, window);
        } else if (style == 2) {
          float stripe = fract((lx + ly) / 28.0f) < 0.5f ? 1.0f : 0.0f;
          float zone = band(ly, 6.0f, 26.0f, 0.5f);
          c = lerp(c, stripe > 0.5f ? rgb(0.75f, 0.12f, 0.1f) : rgb(0.9f, 0.9f, 0.88f), zone);
        } else if (style == 3 && inset > 8.0f) {
          float slot = band(fract(ly / 8.0f), 0.0f, 0.4f, 0.05f);
          c = scaled(c, 1.0f - 0.6f * slot);
        }
        float seam = 1.0f - smoothstep(0.0f, 2.0f, inset);
        c = lerp(c, rgb(0.08f, 0.08f, 0.09f), seam * 0.85f);
        // Grime goes on last and uses picture coordinates, so stains run across seams and windows
        // instead of stopping at a panel.
        float grime = smoothstep(0.6f, 0.85f, tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, 804u));
        img.at(x, y) = lerp(c, rgb(0.15f, 0.14f, 0.13f), grime * 0.35f);
      }
  }
  // Beacons: small bright blinks scattered over the hull.
  for (int i = 0; i < 40; ++i) {
    float cx = rng.range(0.0f, kSize), cy = rng.range(0.0f, kSize);
    Color light = i % 2 ? rgb(1.0f, 0.2f, 0.15f) : rgb(0.4f, 1.0f, 0.5f);
    for (int y = static_cast<int>(cy) - 6; y <= static_cast<int>(cy) + 6; ++y)
      for (int x = static_cast<int>(cx) - 6; x <= static_cast<int>(cx) + 6; ++x) {
        float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
        // The box ends at least 5.5 pixels from the centre, where the weight is below 0.007, so
        // its square outline does not show.
        img.blend(x, y, light, std::exp(-d * d / 6.0f));
      }
  }
  return img;
}

// Ghoul hide: sickly grey-green skin with warty cells, dark veins, bruises and wet red patches.
Image ghoulSkin() {
  Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float n = tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 6, 811u);
      float near = 0.0f, second = 0.0f;
      tileCells(x / 32.0f, y / 32.0f, kSize / 32, 812u, &near, &second);
      float wart = 1.0f - smoothstep(0.0f, 0.45f, near);
      // The crease peaks where both cell distances are equal, on the border between two warts.
      float crease = 1.0f - smoothstep(0.0f, 0.08f, second - near);
      // Warped coordinates keep the veins from following the noise lattice.
      float wx = x / 128.0f + 1.5f * tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, 816u);
      float wy = y / 128.0f + 1.5f * tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, 817u);
      float veins = tileRidged(wx, wy, kSize / 128, 5, 813u);
      float vein = smoothstep(0.62f, 0.85f, veins);
      float bruise = smoothstep(0.6f, 0.8f, tileFbm(x / 128.0f, y / 128.0f, kSize / 128, 4, 814u));
      float gore = smoothstep(0.72f, 0.85f, tileFbm(x / 64.0f, y / 64.0f, kSize / 64, 4, 815u));
      Color skin = lerp(rgb(0.3f, 0.36f, 0.26f), rgb(0.58f, 0.6f, 0.42f), smoothstep(0.3f, 0.7f, n));
      skin = scaled(skin, 0.85f + 0.3f * wart);
      skin = lerp(skin, rgb(0.18f, 0.2f, 0.14f), crease * 0.35f);
      skin = lerp(skin, rgb(0.32f, 0.1f, 0.22f), vein * 0.6f);
      skin = lerp(skin, rgb(0.28f, 0.2f, 0.28f), bruise * 0.5f);
      // Each layer covers part of those before it, so gore, at up to 80 percent, hides veins and
      // bruises.
      skin = lerp(skin, rgb(0.45f, 0.05f, 0.04f), gore * 0.8f);
      img.at(x, y) = skin;
    }
  return img;
}

}  // namespace

void paintObstacles(const std::string& dir) {
  writeImage(stationHull(), dir + "babylonstation_JPG.jpg", 88);
  writeImage(ghoulSkin(), dir + "ghoul_map_jpg.jpg", 88);
}
