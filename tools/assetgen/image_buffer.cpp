/*
 * Holds the pixel and height buffers' operations and turns finished pictures into files. Painters
 * blend colours into an image or fill a height field, which normalMap converts into another image.
 * Saving picks DevIL for PNG and libjpeg for the rest, and both paths convert the float channels
 * to bytes only at that point.
 */
#include "image_buffer.h"

#include <IL/il.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>

#include "noise.h"

Color rgb(float r, float g, float b) {
  return Color{r, g, b, 1.0f};
}

Color lerp(const Color& a, const Color& b, float t) {
  return Color{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

Color scaled(const Color& c, float k) {
  return Color{c.r * k, c.g * k, c.b * k, c.a};
}

Image::Image(int w, int h, Color fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Pixels outside the image are skipped, so callers may paint across the border. Alpha is
// interpolated like the other channels and c.a does not scale t; a caller that wants translucent
// paint multiplies it into t.
void Image::blend(int x, int y, const Color& c, float t) {
  if (x < 0 || y < 0 || x >= width || y >= height || t <= 0.0f) return;
  Color& p = at(x, y);
  p = lerp(p, c, clamp01(t));
}

HeightField::HeightField(int w, int hgt) : width(w), height(hgt), h(static_cast<size_t>(w) * hgt, 0.0f) {}

float HeightField::wrapped(int x, int y) const {
  // The % operator keeps the sign of x, so -1 in a field 512 wide stays -1 and needs the width
  // added to reach 511. Both dimensions must be non-zero.
  x %= width;
  y %= height;
  if (x < 0) x += width;
  if (y < 0) y += height;
  return at(x, y);
}

Image normalMap(const HeightField& field, float strength) {
  Image out(field.width, field.height);
  for (int y = 0; y < field.height; ++y)
    for (int x = 0; x < field.width; ++x) {
      // Central difference over two texels, wrapped so that the map tiles. Neighbours at 0 and 4
      // with strength 0.5 give a slope of 1, hence a normal leaning to -x and a red value of about
      // 0.15.
      float dhdu = (field.wrapped(x + 1, y) - field.wrapped(x - 1, y)) * 0.5f * strength;
      // The row above is further along v.
      float dhdv = (field.wrapped(x, y - 1) - field.wrapped(x, y + 1)) * 0.5f * strength;
      float nx = -dhdu, ny = -dhdv, nz = 1.0f;
      float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      out.at(x, y) = rgb(nx / len * 0.5f + 0.5f, ny / len * 0.5f + 0.5f, nz / len * 0.5f + 0.5f);
    }
  return out;
}

namespace {

unsigned char toByte(float v) {
  // Clamping comes first because blended or scaled colours may leave 0..1, and a value above 255
  // would not fit the byte.
  return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f));
}

bool hasExtension(const std::string& path, const char* ext) {
  std::string e = ext;
  return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
}

// JPEG through libjpeg itself rather than DevIL: DevIL always halves the colour resolution (4:2:0), which
// bends normal maps at every sharp edge; full-resolution chroma keeps them unit length.
bool writeJpeg(const Image& img, const std::string& path, int quality) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(img.width);
  cinfo.image_height = static_cast<JDIMENSION>(img.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand, and resets quality and sampling, so those settings must
  // follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(img.width) * 3);
  // jpeg_write_scanlines advances next_scanline, which makes it the loop's only counter.
  while (cinfo.next_scanline < cinfo.image_height) {  // top row first
    for (int x = 0; x < img.width; ++x) {
      const Color& c = img.at(x, static_cast<int>(cinfo.next_scanline));
      row[x * 3] = toByte(c.r);
      row[x * 3 + 1] = toByte(c.g);
      row[x * 3 + 2] = toByte(c.b);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Flushes the remaining compressed data, so it must run before the file is closed; fclose then
  // reports a failed final write.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(out) == 0;
}

bool writePng(const Image& img, const std::string& path) {
  static bool ready = false;
  if (!ready) {
    ilInit();
    // Without this DevIL refuses to save over an existing file, and a second run of the generator
    // would fail.
    ilEnable(IL_FILE_OVERWRITE);
    ready = true;
  }
  // DevIL takes the first row handed to ilTexImage as the BOTTOM of the picture, so rows go in reversed.
  std::vector<unsigned char> bytes(static_cast<size_t>(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Color& c = img.at(x, y);
      unsigned char* p = &bytes[(static_cast<size_t>(img.height - 1 - y) * img.width + x) * 4];
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      p[3] = toByte(c.a);
    }
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  ilTexImage(img.width, img.height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, bytes.data());
  bool ok = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
  ilDeleteImages(1, &id);
  return ok;
}

}  // namespace

// Only a lower-case ".png" ending selects PNG, where jpegQuality has no effect; any other name is
// written as JPEG and loses its alpha.
bool writeImage(const Image& img, const std::string& path, int jpegQuality) {
  bool ok = hasExtension(path, ".png") ? writePng(img, path) : writeJpeg(img, path, jpegQuality);
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED to write", path.c_str(), img.width, img.height);
  return ok;
}
