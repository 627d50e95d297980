// Pictures as the generator paints them: floating-point RGBA, row 0 at the TOP of the picture, and height
// fields from which both a colour image and its matching normal map are made.
#pragma once

#include <string>
#include <vector>

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

Color rgb(float r, float g, float b);
Color lerp(const Color& a, const Color& b, float t);
Color scaled(const Color& c, float k);  // rgb times k, alpha kept

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // row-major, row 0 at the top

  Image(int w, int h, Color fill = Color{});
  Color& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Color& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Paints c over the pixel with coverage t (0..1).
  void blend(int x, int y, const Color& c, float t);
};

struct HeightField {
  int width = 0;
  int height = 0;
  std::vector<float> h;  // row-major, row 0 at the top

  HeightField(int w, int h);
  float& at(int x, int y) { return h[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return h[static_cast<size_t>(y) * width + x]; }
  float wrapped(int x, int y) const;
};

// Tangent-space normal map of a tiling height field (heights in texels * strength), RGB = n * 0.5 + 0.5 with
// green towards increasing texture v, i.e. towards the TOP of the picture (OpenGL convention).
Image normalMap(const HeightField& field, float strength);

// Texture coordinates of a pixel centre: u grows to the right, v grows upwards (v = 0 is the bottom row).
inline float texU(const Image& img, int x) {
  return (x + 0.5f) / img.width;
}
inline float texV(const Image& img, int y) {
  return 1.0f - (y + 0.5f) / img.height;
}

// Writes a PNG (with alpha, through DevIL) or a JPEG (at the given quality), chosen by the extension.
// Prints what it wrote.
bool writeImage(const Image& img, const std::string& path, int jpegQuality = 90);
