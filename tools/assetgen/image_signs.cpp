// The number-wheel digits and the two signs, lettered with the generator's own stroke font.
#include <cmath>
#include <string>

#include "font.h"
#include "image_gen.h"
#include "noise.h"

namespace {

constexpr int kDigitWidth = 512;
constexpr int kDigitBand = 256;  // ten bands: 512 x 2560

// The drum of a rolling counter: digit d sits in the band v in [d/10, (d+1)/10], v counted from the bottom,
// upright (its top towards larger v), white on a dark drum with a thin rim between the digits.
Image numberWheel() {
  Image img(kDigitWidth, kDigitBand * 10);
  for (int y = 0; y < img.height; ++y) {
    float inBand = std::fmod(texV(img, y) * 10.0f, 1.0f);  // 0 at a band's bottom, 1 at its top
    float curve = std::sin(inBand * 3.14159265f);          // the drum looks rounded within a face
    for (int x = 0; x < img.width; ++x) {
      float grain = tileFbm(x / 64.0f, y / 64.0f, 8, 4, 71u) - 0.5f;
      float shade = 0.05f + 0.07f * curve + 0.03f * grain;
      float rim = smoothstep(0.035f, 0.0f, std::min(inBand, 1.0f - inBand));
      img.at(x, y) = lerp(rgb(shade, shade * 1.02f, shade * 1.1f), rgb(0.55f, 0.55f, 0.58f), rim);
    }
  }
  TextStyle style;
  style.strokeWidth = 1.9f;
  style.fill = rgb(0.97f, 0.96f, 0.9f);
  style.outlineWidth = 0.5f;
  style.outline = rgb(0.0f, 0.0f, 0.0f);
  const float glyphPixels = kDigitBand * 0.76f;
  const float glyphWidth = 6.0f * glyphPixels / kGlyphHeight;
  for (int d = 0; d <= 9; ++d) {
    // Band d's bottom edge, in rows from the top of the picture.
    float bandBottom = static_cast<float>(img.height - d * kDigitBand);
    float baseline = bandBottom - (kDigitBand - glyphPixels) * 0.5f;
    drawText(img, std::string(1, static_cast<char>('0' + d)), (img.width - glyphWidth) * 0.5f, baseline,
             glyphPixels, style);
  }
  return img;
}

// A backdrop of light rays from the centre, for the two signs.
void sunburst(Image& img, Color inner, Color outer, Color rayColor, uint32_t seed) {
  float cx = img.width * 0.5f, cy = img.height * 0.5f;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float dx = (x + 0.5f - cx) / img.width, dy = (y + 0.5f - cy) / img.width;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::atan2(dy, dx);
      float ray = smoothstep(0.35f, 0.9f, 0.5f + 0.5f * std::cos(a * 16.0f));
      Color c = lerp(inner, outer, clamp01(r * 1.6f));
      c = lerp(c, rayColor, ray * 0.25f * (1.0f - clamp01(r * 1.4f)));
      float grain = tileFbm(x / 32.0f, y / 32.0f, 32, 3, seed) - 0.5f;
      img.at(x, y) = scaled(c, 1.0f + 0.08f * grain);
    }
}

// A border of black-and-white checks along the top and bottom edges and a plain frame at the sides.
void checkeredBorder(Image& img, int check, Color frame) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      bool band = y < 2 * check || y >= img.height - 2 * check;
      bool side = x < check / 2 || x >= img.width - check / 2;
      if (band) {
        bool white = ((x / check) + (y / check)) % 2 == 0;
        img.at(x, y) = white ? rgb(0.95f, 0.95f, 0.95f) : rgb(0.04f, 0.04f, 0.05f);
      } else if (side) {
        img.at(x, y) = frame;
      }
    }
}

Image lapSign() {
  Image img(1024, 512);
  sunburst(img, rgb(0.1f, 0.35f, 0.75f), rgb(0.02f, 0.06f, 0.22f), rgb(0.6f, 0.85f, 1.0f), 72u);
  checkeredBorder(img, 32, rgb(0.9f, 0.75f, 0.1f));
  TextStyle style;
  style.strokeWidth = 1.9f;
  style.fill = rgb(1.0f, 0.86f, 0.15f);
  style.outlineWidth = 0.6f;
  style.outline = rgb(0.05f, 0.03f, 0.0f);
  style.shadowOffset = 0.7f;
  const std::string text = "LAP 2";
  float height = 270.0f;
  float slant = 0.15f;
  float width = (textWidth(text) + slant * kGlyphHeight) * height / kGlyphHeight;
  drawText(img, text, (img.width - width) * 0.5f, img.height * 0.5f + height * 0.5f, height, style, slant);
  return img;
}

Image recordSign() {
  Image img(1024, 512);
  sunburst(img, rgb(0.75f, 0.2f, 0.55f), rgb(0.18f, 0.02f, 0.2f), rgb(1.0f, 0.8f, 0.4f), 73u);
  checkeredBorder(img, 24, rgb(1.0f, 0.8f, 0.2f));
  TextStyle style;
  style.strokeWidth = 1.9f;
  style.fill = rgb(1.0f, 0.9f, 0.3f);
  style.outlineWidth = 0.6f;
  style.outline = rgb(0.08f, 0.02f, 0.05f);
  style.shadowOffset = 0.6f;
  const float height = 165.0f;
  const float slant = 0.12f;
  const char* lines[2] = {"NEW", "RECORD"};
  float baselines[2] = {80.0f + height + 5.0f, img.height - 80.0f + 5.0f};
  for (int i = 0; i < 2; ++i) {
    float width = (textWidth(lines[i]) + slant * kGlyphHeight) * height / kGlyphHeight;
    drawText(img, lines[i], (img.width - width) * 0.5f, baselines[i], height, style, slant);
  }
  return img;
}

}  // namespace

void paintSigns(const std::string& dir) {
  writeImage(numberWheel(), dir + "numbers.jpg", 92);
  writeImage(lapSign(), dir + "lap2.jpg", 92);
  writeImage(recordSign(), dir + "new-record.jpg", 92);
}
