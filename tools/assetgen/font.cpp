/*
 * Builds a small table of stroke glyphs and rasterises text from it by distance. The table is
 * built on first use and then shared by the lookup, measuring and drawing functions. Drawing turns
 * the text into line segments in pixel coordinates, then gives each pixel of a clipped box a
 * coverage from its distance to the nearest segment. Shadow, outline and fill are thresholds on
 * such distances, painted in that order so that later layers cover earlier ones.
 */
#include "font.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "noise.h"

namespace {

constexpr float kPi = 3.14159265f;

// An elliptic arc from angle a0 to a1 (degrees, counter-clockwise from +x), as a polyline.
Stroke arc(float cx, float cy, float rx, float ry, float a0, float a1) {
  Stroke s;
  // One step per 7.5 degrees but at least 8, so a full circle gets 48 segments. When a1 is below
  // a0 the arc runs clockwise, as in the bowl of 'P' from 90 to -90.
  int steps = std::max(8, static_cast<int>(std::fabs(a1 - a0) / 7.5f));
  for (int i = 0; i <= steps; ++i) {
    float a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0f;
    s.points.push_back(cx + rx * std::cos(a));
    s.points.push_back(cy + ry * std::sin(a));
  }
  return s;
}

Stroke line(std::initializer_list<float> pts) {
  return Stroke{std::vector<float>(pts)};
}

// Joins b onto the end of a (a polyline that continues).
Stroke join(Stroke a, const Stroke& b) {
  // Both end points are kept, so a straight segment bridges any gap between a's end and b's start.
  // That lets '6' and '9' pass a single point as a.
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  return a;
}

std::map<char, Glyph> buildFont() {
  std::map<char, Glyph> f;
  f['0'] = {{arc(3, 5, 2.3f, 4.2f, 0, 360), line({4.4f, 7.6f, 1.6f, 2.4f})}};
  f['1'] = {{line({1.4f, 7.6f, 3.4f, 9.2f, 3.4f, 0.8f}), line({1.2f, 0.8f, 5.4f, 0.8f})}};
  f['2'] = {{join(arc(3, 6.9f, 2.2f, 2.3f, 165, -30), line({0.8f, 0.8f, 5.3f, 0.8f}))}};
  f['3'] = {{arc(2.9f, 7.0f, 2.1f, 2.2f, 155, -90), arc(2.9f, 2.95f, 2.35f, 2.15f, 90, -155)}};
  f['4'] = {{line({4.2f, 0.8f, 4.2f, 9.2f, 0.7f, 3.2f, 5.5f, 3.2f})}};
  f['5'] = {{join(line({5.0f, 9.2f, 1.3f, 9.2f, 1.0f, 5.2f}), arc(3.0f, 3.25f, 2.3f, 2.45f, 135, -150))}};
  f['6'] = {
      {arc(3, 3.1f, 2.25f, 2.3f, 0, 360), join(line({4.9f, 8.9f}), arc(5.3f, 3.3f, 4.5f, 5.9f, 110, 182))}};
  f['7'] = {{line({0.7f, 9.2f, 5.3f, 9.2f, 2.2f, 0.8f})}};
  f['8'] = {{arc(3, 7.15f, 1.95f, 2.05f, 0, 360), arc(3, 2.95f, 2.3f, 2.15f, 0, 360)}};
  f['9'] = {
      {arc(3, 6.9f, 2.25f, 2.3f, 0, 360), join(line({1.1f, 1.1f}), arc(0.7f, 6.7f, 4.5f, 5.9f, -70, 2))}};
  f['A'] = {{line({0.5f, 0.8f, 3.0f, 9.2f, 5.5f, 0.8f}), line({1.5f, 3.7f, 4.5f, 3.7f})}};
  f['C'] = {{arc(3.2f, 5, 2.5f, 4.2f, 50, 310)}};
  f['D'] = {
      {join(line({2.2f, 0.8f, 1.0f, 0.8f, 1.0f, 9.2f, 2.2f, 9.2f}), arc(2.2f, 5, 3.0f, 4.2f, 90, -90))}};
  f['E'] = {{line({5.2f, 9.2f, 1.0f, 9.2f, 1.0f, 0.8f, 5.2f, 0.8f}), line({1.0f, 5.0f, 4.4f, 5.0f})}};
  f['L'] = {{line({1.0f, 9.2f, 1.0f, 0.8f, 5.2f, 0.8f})}};
  f['N'] = {{line({1.0f, 0.8f, 1.0f, 9.2f, 5.0f, 0.8f, 5.0f, 9.2f})}};
  f['O'] = {{arc(3, 5, 2.4f, 4.2f, 0, 360)}};
  f['P'] = {{join(line({1.0f, 0.8f, 1.0f, 9.2f, 3.0f, 9.2f}), arc(3.0f, 7.0f, 2.3f, 2.2f, 90, -90)),
             line({3.0f, 4.8f, 1.0f, 4.8f})}};
  f['R'] = {{join(line({1.0f, 0.8f, 1.0f, 9.2f, 3.0f, 9.2f}), arc(3.0f, 7.0f, 2.3f, 2.2f, 90, -90)),
             line({3.0f, 4.8f, 1.0f, 4.8f}), line({2.8f, 4.8f, 5.2f, 0.8f})}};
  f['T'] = {{line({0.6f, 9.2f, 5.4f, 9.2f}), line({3.0f, 9.2f, 3.0f, 0.8f})}};
  // The dot is a segment 0.05 units long, which the stroke width swells into a round spot. A
  // single point would paint nothing, because drawing needs two points per segment.
  f['!'] = {{line({3.0f, 9.2f, 3.0f, 3.6f}), line({3.0f, 1.0f, 3.0f, 1.05f})}, 5.0f};
  f['W'] = {{line({0.2f, 9.2f, 1.5f, 0.8f, 3.0f, 6.4f, 4.5f, 0.8f, 5.8f, 9.2f})}, 7.4f};
  f['M'] = {{line({0.8f, 0.8f, 0.8f, 9.2f, 3.0f, 4.0f, 5.2f, 9.2f, 5.2f, 0.8f})}};
  f[':'] = {{line({3.0f, 2.0f, 3.0f, 2.05f}), line({3.0f, 6.5f, 3.0f, 6.55f})}, 5.0f};
  // This entry must exist: glyphFor falls back to it through at(), which throws when the key is
  // absent.
  f[' '] = {{}, 4.5f};
  return f;
}

const std::map<char, Glyph>& font() {
  static const std::map<char, Glyph> f = buildFont();
  return f;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // The projection is clamped to the segment, which gives round stroke ends: from (13, 4) to the
  // segment (0, 0)-(10, 0), t is cut from 1.3 to 1 and the distance is 5. A zero-length segment
  // counts as its start point.
  float t = len2 > 0.0f ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  float ex = ax + t * dx - px, ey = ay + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

struct Segment {
  float ax, ay, bx, by;
};

}  // namespace

const Glyph& glyphFor(char c) {
  auto it = font().find(c);
  return it != font().end() ? it->second : font().at(' ');
}

bool fontHas(char c) {
  return font().count(c) > 0;
}

float textWidth(const std::string& text) {
  float w = 0.0f;
  for (char c : text) w += glyphFor(c).advance;
  // A default advance of 7 is the 6-unit grid plus a 1-unit gap, so "10" measures 7 + 7 - 1 = 13.
  // Empty text returns 0 instead of -1.
  return text.empty() ? 0.0f : w - 1.0f;
}

void drawText(Image& img, const std::string& text, float left, float baseline, float pixelHeight,
              const TextStyle& style, float slant) {
  float scale = pixelHeight / kGlyphHeight;
  // All strokes in pixel coordinates (x right, y down).
  std::vector<Segment> segs;
  float pen = 0.0f;
  for (char c : text) {
    const Glyph& g = glyphFor(c);
    for (const Stroke& s : g.strokes)
      for (size_t i = 0; i + 3 < s.points.size(); i += 2) {
        float ax = s.points[i], ay = s.points[i + 1], bx = s.points[i + 2], by = s.points[i + 3];
        segs.push_back({left + (pen + ax + slant * ay) * scale, baseline - ay * scale,
                        left + (pen + bx + slant * by) * scale, baseline - by * scale});
      }
    pen += g.advance;
  }
  float half = style.strokeWidth * 0.5f * scale;
  float outer = half + style.outlineWidth * scale;
  float shadow = style.shadowOffset * scale;
  // Ink spills past the glyph box by the stroke's half width, the outline and the shadow; the
  // extra 2 pixels leave room for the soft edge.
  float reach = outer + std::fabs(shadow) + 2.0f;
  int x0 = std::max(0, static_cast<int>(left - reach));
  int x1 = std::min(img.width - 1, static_cast<int>(left + (pen + slant * kGlyphHeight) * scale + reach));
  int y0 = std::max(0, static_cast<int>(baseline - pixelHeight - reach));
  int y1 = std::min(img.height - 1, static_cast<int>(baseline + reach));
  auto distanceAt = [&](float px, float py) {
    float d = 1e9f;
    // Taking the minimum over the segments of all glyphs merges crossing strokes into one shape
    // without seams. With no segments the distance stays huge and the coverage is 0.
    for (const Segment& s : segs) d = std::min(d, segmentDistance(px, py, s.ax, s.ay, s.bx, s.by));
    return d;
  };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      if (shadow > 0.0f) {
        // Sampling up and to the left of the pixel makes the shadow appear down and to the right.
        // The colour goes in opaque with its alpha folded into the coverage, so an opaque picture
        // keeps its alpha of 1.
        float ds = distanceAt(px - shadow, py - shadow);
        img.blend(x, y, rgb(style.shadow.r, style.shadow.g, style.shadow.b),
                  clamp01(outer + 0.5f - ds) * style.shadow.a);
      }
      float d = distanceAt(px, py);
      if (style.outlineWidth > 0.0f)
        img.blend(x, y, style.outline, clamp01(outer + 0.5f - d) * style.outline.a);
      // Coverage falls from 1 to 0 over one pixel centred on the stroke's edge: with half = 4.25
      // it is 1 at distance 3.75, 0.5 at 4.25 and 0 at 4.75.
      img.blend(x, y, style.fill, clamp01(half + 0.5f - d) * style.fill.a);
    }
}
