// Crates, vents, rusty plates, explosive barrels and hatches. Where a normal map goes with a picture, both
// come from the same height field.
#include <cmath>
#include <string>

#include "font.h"
#include "image_gen.h"
#include "noise.h"

namespace {

// Builds the prop textures pixel by pixel from noise and soft-edged masks. Each painter fills a
// Material, whose colour and height come from the same masks, so painted details and relief line
// up. The main loop assigns every pixel, so screws and lettering have to come after it, and the
// normal map is made only from the finished height field. The crate delivers its colour alone; the
// other four go through writePair and become a picture and a normal map.
constexpr int kSize = 512;

// Both members have the same size; screw relies on this, as it checks bounds against the colour
// picture and then writes to both.
struct Material {
  Image color;
  HeightField height;
  Material(int w, int h) : color(w, h), height(w, h) {}
};

// Round screw head with a slot, centred at (cx, cy) in pixels.
void screw(Material& m, float cx, float cy, float radius) {
  // Two spare pixels make the box reach past the soft rim, which ends half a pixel outside the
  // radius.
  int r = static_cast<int>(radius) + 2;
  for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
    for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
      if (x < 0 || y < 0 || x >= m.color.width || y >= m.color.height) continue;
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy);
      // Coverage falls from 1 to 0 over the one pixel around the radius, which smooths the rim.
      float cover = clamp01(radius + 0.5f - d);
      if (cover <= 0.0f) continue;
      // On the soft rim d exceeds the radius, and without the clamp the root of a negative number
      // would put NaN into the height.
      float dome = std::sqrt(clamp01(1.0f - (d * d) / (radius * radius)));
      float slot = std::fabs(dx - dy) < radius * 0.18f ? 1.0f : 0.0f;
      // Added to the surface already there, so a screw sits on whatever relief lies below. With
      // radius 10 the dome rises 5 at its centre and the slot takes away 4.
      m.height.at(x, y) += cover * (dome * radius * 0.5f - slot * radius * 0.4f);
      m.color.blend(x, y, rgb(0.55f - 0.3f * slot, 0.56f - 0.3f * slot, 0.58f - 0.3f * slot), cover);
    }
}

// Corrugated container wall with top and bottom rails, faded paint, rust runs and a stencilled number.
Image crate() {
  const int size = 1024;
  Material m(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Rows count from the top but v counts from the bottom, so v is flipped here and in the
      // other painters.
      float u = (x + 0.5f) / size, v = 1.0f - (y + 0.5f) / size;
      float rail = 1.0f - band(v, 0.07f, 0.93f, 0.004f);
      float post = 1.0f - band(u, 0.05f, 0.95f, 0.004f);
      float frame = std::max(rail, post);
      float rib = 0.5f + 0.5f * std::cos(u * 3.14159265f * 2.0f * 14.0f);
      float ribShade = smoothstep(0.2f, 0.8f, rib);
      float paintNoise = tileFbm(x / 64.0f, y / 64.0f, size / 64, 5, 701u);
      // Noise cells 32 pixels wide and 128 high stretch the rust into vertical runs.
      float runs = tileFbmXY(x / 32.0f, y / 128.0f, size / 32, size / 128, 4, 702u);
      // The last term favours the bottom. With runs 0.7 and paintNoise 0.6 the sum is 0.72 at the
      // top, giving about 0.09 rust, and 0.92 at the bottom, giving full rust.
      float rustAmount = smoothstep(0.68f, 0.9f, runs * 0.6f + paintNoise * 0.5f + 0.2f * (1.0f - v));
      Color paint = lerp(rgb(0.12f, 0.32f, 0.42f), rgb(0.2f, 0.42f, 0.5f), paintNoise);
      paint = scaled(paint, 0.8f + 0.3f * ribShade);
      Color steel = scaled(rgb(0.16f, 0.26f, 0.32f), 0.8f + 0.4f * paintNoise);
      Color c = lerp(paint, steel, frame);
      Color rust = lerp(rgb(0.35f, 0.16f, 0.07f), rgb(0.55f, 0.28f, 0.1f), runs);
      c = lerp(c, rust, rustAmount * 0.8f);
      // Cells 256 pixels wide and one high give long horizontal lines, and the high threshold
      // keeps just their peaks.
      float scratch = smoothstep(0.86f, 0.9f, tileFbmXY(x / 256.0f, y / 1.0f, size / 256, size, 2, 703u));
      c = lerp(c, rgb(0.6f, 0.62f, 0.6f), scratch * 0.4f);
      m.color.at(x, y) = c;
      m.height.at(x, y) = (1.0f - frame) * rib * 8.0f + frame * 12.0f;
    }
  TextStyle stencil;
  stencil.strokeWidth = 1.6f;
  stencil.fill = Color{0.9f, 0.88f, 0.8f, 0.85f};
  // The number is taken as 13 units of 22 pixels, 286 in all, so it starts at 512 - 143 = 369 to
  // be centred.
  drawText(m.color, "04", size * 0.5f - 13.0f * 22.0f * 0.5f, size * 0.58f, 220.0f, stencil);
  for (float cx : {size * 0.025f, size * 0.975f})
    for (float cy : {size * 0.035f, size * 0.965f}) screw(m, cx, cy, 10.0f);
  return m.color;
}

// A plate with a grille of slanted louvres and a screw in every corner.
Material vent() {
  Material m(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (x + 0.5f) / kSize, v = 1.0f - (y + 0.5f) / kSize;
      float brushed = tileFbmXY(x / 128.0f, y / 2.0f, kSize / 128, kSize / 2, 3, 711u);
      float inner = band(u, 0.12f, 0.88f, 0.003f) * band(v, 0.12f, 0.88f, 0.003f);
      // Ten louvres share the grille's 0.76 of the height, about 39 pixels each; slat runs from 0
      // to 1 within one.
      float slat = fract((v - 0.12f) / 0.76f * 10.0f);
      // Each louvre slopes down from its top edge into a dark slot.
      float slope = smoothstep(0.0f, 0.75f, slat);
      float slot = smoothstep(0.75f, 0.8f, slat);
      // With the bevel added below, the plate stands at 8 and its outer rim at 6, while a louvre
      // falls from 6 to 1 and its slot to -7.
      float h = 6.0f - inner * (2.0f + 5.0f * slope + 8.0f * slot);
      float bevel = band(u, 0.08f, 0.92f, 0.01f) * band(v, 0.08f, 0.92f, 0.01f);
      h += 2.0f * bevel;
      float m0 = 0.45f + 0.12f * (brushed - 0.5f);
      Color c = rgb(m0, m0 * 1.01f, m0 * 1.05f);
      // In a full slot the two weights add up to 1, so the metal turns black before grime is laid
      // over it.
      c = scaled(c, 1.0f - inner * (0.25f * slope + 0.75f * slot));
      float grime = tileFbm(x / 64.0f, y / 64.0f, kSize / 64, 4, 712u);
      c = lerp(c, rgb(0.12f, 0.1f, 0.08f), smoothstep(0.55f, 0.8f, grime) * 0.5f);
      m.color.at(x, y) = c;
      m.height.at(x, y) = h;
    }
  for (float cx : {0.05f, 0.95f})
    for (float cy : {0.05f, 0.95f}) screw(m, cx * kSize, cy * kSize, 11.0f);
  return m;
}

// Corroded steel: pitted rust with islands of old green paint that flake at their edges.
Material rust() {
  Material m(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float n = tileFbm(x / 64.0f, y / 64.0f, kSize / 64, 6, 721u);
      float fine = tileFbm(x / 8.0f, y / 8.0f, kSize / 8, 3, 722u);
      float near = 0.0f, second = 0.0f;
      tileCells(x / 32.0f, y / 32.0f, kSize / 32, 723u, &near, &second);
      float pit = 1.0f - smoothstep(0.05f, 0.25f, near);
      // The fine noise moves the threshold by up to 0.05 either way, which frays the paint's edge;
      // the narrow range keeps that edge a sharp step in the height too.
      float paintMask = smoothstep(0.56f, 0.6f, n + 0.1f * (fine - 0.5f));
      Color rustColor = lerp(rgb(0.28f, 0.11f, 0.04f), rgb(0.62f, 0.3f, 0.1f), fine);
      rustColor = lerp(rustColor, rgb(0.18f, 0.08f, 0.04f), pit * 0.6f);
      Color paint = lerp(rgb(0.22f, 0.33f, 0.25f), rgb(0.3f, 0.42f, 0.32f), fine);
      m.color.at(x, y) = lerp(rustColor, paint, paintMask);
      m.height.at(x, y) = 3.0f * fine - 3.0f * pit + 2.5f * paintMask;
    }
  return m;
}

// Barrel skin: u goes round the barrel, v up it. Red paint, two raised rolling hoops, hazard stripes at
// top and bottom, and a "TNT" label on two sides.
Material explosive() {
  const int w = 1024, h = 512;
  Material m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w, v = 1.0f - (y + 0.5f) / h;
      float wear = tileFbm(x / 32.0f, y / 32.0f, w / 32, 5, 731u);
      Color c = lerp(rgb(0.62f, 0.06f, 0.04f), rgb(0.78f, 0.12f, 0.06f), wear);
      // The two zones never overlap, so their sum stays a valid blend weight.
      float stripeZone = band(v, 0.04f, 0.16f, 0.003f) + band(v, 0.84f, 0.96f, 0.003f);
      // A whole number of stripes, 24, goes round the barrel, so the pattern closes where u wraps
      // from 1 to 0.
      bool yellow = fract(u * 24.0f + v * 6.0f) < 0.5f;
      c = lerp(c, yellow ? rgb(0.95f, 0.75f, 0.05f) : rgb(0.05f, 0.05f, 0.05f), stripeZone);
      float hoopDist = std::min(std::fabs(v - 0.33f), std::fabs(v - 0.67f)) * h;
      float hoop = std::exp(-hoopDist * hoopDist / 30.0f);
      float rim = std::exp(-std::min(v, 1.0f - v) * h / 4.0f);
      // Raised parts lose paint first: on a hoop's crest a wear of 0.4 already reaches 0.75 and
      // bares the metal, while flat paint needs 0.75 from wear alone.
      float chipped = smoothstep(0.68f, 0.75f, wear + 0.35f * (hoop + rim));
      c = lerp(c, rgb(0.45f, 0.45f, 0.46f), chipped);
      c = scaled(c, 0.85f + 0.3f * hoop);
      m.color.at(x, y) = c;
      m.height.at(x, y) = 8.0f * hoop + 6.0f * rim - 1.0f * chipped + 0.8f * wear;
    }
  TextStyle label;
  label.strokeWidth = 2.0f;
  label.fill = rgb(0.97f, 0.95f, 0.85f);
  label.outlineWidth = 0.7f;
  label.outline = rgb(0.05f, 0.02f, 0.02f);
  for (float centre : {0.25f, 0.75f}) {
    float width = textWidth("TNT") * 11.0f;
    // The letters are 110 pixels high, from row 201 to the baseline at 311, which fits between the
    // hoops centred near rows 169 and 343.
    drawText(m.color, "TNT", centre * w - width * 0.5f, h * 0.5f + 55.0f, 110.0f, label);
  }
  return m;
}

// Square hatch: a bolted frame with hazard stripes, a tread-plate lid on two hinges and a recessed grip.
Material hatch() {
  Material m(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (x + 0.5f) / kSize, v = 1.0f - (y + 0.5f) / kSize;
      // Distance to the nearest side, so frame and gap come out as square rings from a single
      // value.
      float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
      float n = tileFbm(x / 32.0f, y / 32.0f, kSize / 32, 5, 741u);
      float frame = 1.0f - smoothstep(0.095f, 0.1f, edge);
      float gap = band(edge, 0.1f, 0.115f, 0.002f);
      // Diamond tread plate on the lid.
      float a = fract((u + v) * 24.0f), b = fract((u - v) * 24.0f + 0.5f);
      // Two sets of short bars at right angles, shifted by half a cell so that they alternate
      // without crossing.
      float diamond = band(a, 0.2f, 0.8f, 0.05f) * band(b, 0.42f, 0.58f, 0.04f) +
                      band(b, 0.2f, 0.8f, 0.05f) * band(fract((u + v) * 24.0f + 0.5f), 0.42f, 0.58f, 0.04f);
      diamond = clamp01(diamond) * (1.0f - frame);
      bool stripeYellow = fract((u + v) * 10.0f) < 0.5f;
      Color lid = scaled(rgb(0.42f, 0.43f, 0.44f), 0.85f + 0.3f * n + 0.15f * diamond);
      Color frameColor = stripeYellow ? rgb(0.9f, 0.7f, 0.08f) : rgb(0.07f, 0.07f, 0.07f);
      frameColor = lerp(frameColor, rgb(0.3f, 0.3f, 0.3f), smoothstep(0.62f, 0.75f, n) * 0.7f);
      Color c = lerp(lid, frameColor, frame);
      c = lerp(c, rgb(0.02f, 0.02f, 0.02f), gap);
      float hingeBar = band(u, 0.2f, 0.32f, 0.003f) + band(u, 0.68f, 0.8f, 0.003f);
      // The hinge reaches from v 0.82 to 0.93 over the gap at 0.885 to 0.9, so it must be coloured
      // after the gap to bridge lid and frame.
      float hinge = hingeBar * band(v, 0.82f, 0.93f, 0.003f);
      c = lerp(c, rgb(0.3f, 0.31f, 0.33f), hinge);
      float grip = band(u, 0.38f, 0.62f, 0.004f) * band(v, 0.16f, 0.24f, 0.004f);
      c = lerp(c, rgb(0.08f, 0.08f, 0.09f), grip);
      m.color.at(x, y) = c;
      m.height.at(x, y) = 6.0f * frame - 6.0f * gap + 1.5f * diamond + 4.0f * hinge - 5.0f * grip + 0.8f * n;
    }
  for (int i = 0; i < 4; ++i) {
    // Gives 0.1, 0.37, 0.63 and 0.9. Starting at 0.1 rather than 0.05 keeps the screws of two
    // sides from landing on the same corner.
    float t = 0.1f + 0.8f * i / 3.0f;
    screw(m, t * kSize, 0.05f * kSize, 8.0f);
    screw(m, t * kSize, 0.95f * kSize, 8.0f);
    screw(m, 0.05f * kSize, t * kSize, 8.0f);
    screw(m, 0.95f * kSize, t * kSize, 8.0f);
  }
  return m;
}

// The normal map takes the picture's name with an n added, as in vent11.jpg and vent11n.jpg; a
// larger strength is meant for steeper relief.
void writePair(const Material& m, const std::string& dir, const std::string& name, float strength) {
  writeImage(m.color, dir + name + ".jpg", 90);
  writeImage(normalMap(m.height, strength), dir + name + "n.jpg", 95);
}

}  // namespace

// File names are appended to dir as it stands, so it must already end with a separator.
void paintProps(const std::string& dir) {
  writeImage(crate(), dir + "container04b.jpg", 88);
  writePair(vent(), dir, "vent11", 0.6f);
  writePair(rust(), dir, "rusty", 0.7f);
  writePair(explosive(), dir, "explosive", 0.6f);
  writePair(hatch(), dir, "hatch12", 0.6f);
}
