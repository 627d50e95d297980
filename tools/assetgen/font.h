// The generator's own bold stroke font: digits 0-9 and the capitals the game's signs need. Glyphs are
// polylines on a 6 x 10 grid (y up, baseline 0); text is painted by distance to the strokes, so it stays
// crisp at any size and can carry an outline.
#pragma once

#include <string>
#include <vector>

#include "image_buffer.h"

struct Stroke {
  std::vector<float> points;  // x0, y0, x1, y1, ... in glyph units
};

struct Glyph {
  std::vector<Stroke> strokes;
  float advance = 7.0f;
};

constexpr float kGlyphHeight = 10.0f;

// The glyph of c; a space (nothing to draw) for characters the font does not have.
const Glyph& glyphFor(char c);
bool fontHas(char c);
float textWidth(const std::string& text);  // in glyph units, without the last glyph's spacing

struct TextStyle {
  float strokeWidth = 1.7f;   // in glyph units
  float outlineWidth = 0.0f;  // extra width of the outline around the strokes, glyph units
  Color fill = rgb(1, 1, 1);
  Color outline = rgb(0, 0, 0);
  float shadowOffset = 0.0f;  // glyph units down-right; 0 for none
  Color shadow = Color{0, 0, 0, 0.6f};
};

// Paints text with its glyph box's lower-left corner at pixel (left, baseline) (baseline counted from the
// top of the image, like rows), scaled so that the glyph height spans `pixelHeight` pixels. `slant` shears
// the glyphs (0.2 leans them forward).
void drawText(Image& img, const std::string& text, float left, float baseline, float pixelHeight,
              const TextStyle& style, float slant = 0.0f);
