// Guards the shipped pictures and sounds against the faults a player would see or hear: a file missing or
// of the wrong size, a sprite without alpha (a black square round the fireball), a normal map that is not
// made of outward unit normals (lighting gone wrong), a digit wheel whose bands do not hold ten different
// digits where the wheel's faces sample them, sky faces laid out differently from the sky box's
// convention (glaring seams), sounds that do not decode, are too short, clip, or click where they loop,
// and music that drowns the engine.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(HQ_SOURCE_DIR) + "/data/Harrowquill2/";

struct Picture {
  int width = 0, height = 0;
  bool alphaChannel = false;
  std::vector<unsigned char> rgba;  // row 0 at the bottom, as the game loads it
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  float luminance(int x, int y) const {
    const unsigned char* p = at(x, y);
    return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  }
};

// Loads the way the game does: lower-left origin, converted to RGBA bytes.
bool loadPicture(const std::string& name, Picture* out) {
  static bool ready = false;
  if (!ready) {
    ilInit();
    ready = true;
  }
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  bool ok = ilLoadImage((kData + "textures/" + name).c_str()) == IL_TRUE;
  if (ok) {
    out->alphaChannel = ilGetInteger(IL_IMAGE_FORMAT) == IL_RGBA;
    ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
    out->width = ilGetInteger(IL_IMAGE_WIDTH);
    out->height = ilGetInteger(IL_IMAGE_HEIGHT);
    const unsigned char* data = ilGetData();
    out->rgba.assign(data, data + static_cast<size_t>(out->width) * out->height * 4);
  }
  ilDeleteImages(1, &id);
  return ok;
}

struct PictureCase {
  const char* name;
  int minWidth, minHeight;
  bool alpha;
};

const PictureCase kPictures[] = {
    {"duo-space.jpg", 2048, 1024, false},
    {"floor_gerade.jpg", 512, 512, false},
    {"floor_gerade_n.jpg", 512, 512, false},
    {"floor_kurveklein.jpg", 512, 512, false},
    {"floor_kurveklein_n.jpg", 512, 512, false},
    {"floor_kurvegross.jpg", 512, 512, false},
    {"floor_kurvegross_n.jpg", 512, 512, false},
    {"floor_uebergang.jpg", 512, 512, false},
    {"floor_uebergang_n.jpg", 512, 512, false},
    {"tire.jpg", 512, 512, false},
    {"metal.jpg", 512, 512, false},
    {"numbers.jpg", 512, 1024, false},
    {"lap2.jpg", 1024, 512, false},
    {"new-record.jpg", 1024, 512, false},
    {"explosion.png", 512, 512, true},
    {"sun2.png", 512, 512, true},
    {"container04b.jpg", 512, 512, false},
    {"vent11.jpg", 512, 512, false},
    {"vent11n.jpg", 512, 512, false},
    {"rusty.jpg", 512, 512, false},
    {"rustyn.jpg", 512, 512, false},
    {"explosive.jpg", 512, 512, false},
    {"explosiven.jpg", 512, 512, false},
    {"hatch12.jpg", 512, 512, false},
    {"hatch12n.jpg", 512, 512, false},
    {"babylonstation_JPG.jpg", 512, 512, false},
    {"ghoul_map_jpg.jpg", 512, 512, false},
};

TEST(MediaPictures, EveryPictureDecodesAtItsSizeWithAlphaWhereNeeded) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    Picture p;
    ASSERT_TRUE(loadPicture(c.name, &p));
    EXPECT_GE(p.width, c.minWidth);
    EXPECT_GE(p.height, c.minHeight);
    EXPECT_EQ(p.alphaChannel, c.alpha);
    if (!c.alpha) continue;
    // A sprite: see-through at the corners, solid in the middle.
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(p.width - 1, p.height - 1)[3], 0);
    EXPECT_GT(p.at(p.width / 2, p.height / 2)[3], 200);
  }
}

TEST(MediaPictures, NormalMapsHoldOutwardUnitNormals) {
  const char* maps[] = {"floor_gerade_n.jpg",
                        "floor_kurveklein_n.jpg",
                        "floor_kurvegross_n.jpg",
                        "floor_uebergang_n.jpg",
                        "tire.jpg",
                        "vent11n.jpg",
                        "rustyn.jpg",
                        "explosiven.jpg",
                        "hatch12n.jpg"};
  for (const char* name : maps) {
    SCOPED_TRACE(name);
    Picture p;
    ASSERT_TRUE(loadPicture(name, &p));
    size_t off = 0, inward = 0, tilted = 0, total = static_cast<size_t>(p.width) * p.height;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const unsigned char* t = p.at(x, y);
        float n[3] = {t[0] / 127.5f - 1.0f, t[1] / 127.5f - 1.0f, t[2] / 127.5f - 1.0f};
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (std::fabs(len - 1.0f) > 0.1f) ++off;  // JPEG rounding stays inside this nearly everywhere
        if (n[2] <= 0.0f) ++inward;
        if (n[2] < 0.98f) ++tilted;
      }
    EXPECT_LT(off, total / 200);
    EXPECT_EQ(inward, 0u);
    EXPECT_GT(tilted, total / 100) << "a flat map carries no relief";
  }
}

// Green is the normal's component towards increasing v. The floor plates meet in grooves across the
// track at v = 1/4: on the groove's upper wall (larger v) the surface climbs towards +v, so its normal
// leans towards -v (green below the middle); on the lower wall it leans towards +v (green above it).
// A map with green flipped (the other tangent convention) lights every relief upside down.
TEST(MediaPictures, NormalMapGreenPointsTowardsIncreasingV) {
  Picture p;
  ASSERT_TRUE(loadPicture("floor_gerade_n.jpg", &p));
  int groove = p.height / 4;  // first row above v = 1/4, rows counted from the bottom
  double upperWall = 0.0, lowerWall = 0.0;
  int x0 = p.width * 12 / 100, x1 = p.width / 4;
  for (int x = x0; x < x1; ++x) {
    upperWall += p.at(x, groove + 1)[1];
    lowerWall += p.at(x, groove - 2)[1];
  }
  EXPECT_LT(upperWall / (x1 - x0), 110.0);
  EXPECT_GT(lowerWall / (x1 - x0), 145.0);
}

TEST(MediaPictures, DigitWheelHoldsTenDistinctUprightDigitsInItsBands) {
  Picture p;
  ASSERT_TRUE(loadPicture("numbers.jpg", &p));
  const int band = p.height / 10;
  const int gw = 12, gh = 12;
  std::vector<std::vector<float>> signatures;
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    // Where the wheel's face samples the band: its middle. Digits are bright on a dark drum.
    std::vector<float> sig(gw * gh, 0.0f);
    int bright = 0;
    for (int y = d * band + band / 8; y < (d + 1) * band - band / 8; ++y)
      for (int x = p.width / 4; x < p.width * 3 / 4; ++x) {
        float l = p.luminance(x, y);
        if (l > 200.0f) ++bright;
        int gx = (x - p.width / 4) * gw / (p.width / 2);
        int gy = (y - d * band - band / 8) * gh / (band * 3 / 4);
        sig[std::min(gy, gh - 1) * gw + std::min(gx, gw - 1)] += l;
      }
    EXPECT_GT(bright, band * p.width / 100) << "no digit drawn in band";
    // Nothing of a digit reaches the band's edges, so the wheel never shows a neighbour's strokes.
    for (int x = 0; x < p.width; ++x) EXPECT_LT(p.luminance(x, d * band + 1), 200.0f);
    signatures.push_back(sig);
  }
  for (int a = 0; a < 10; ++a)
    for (int b = a + 1; b < 10; ++b) {
      double diff = 0.0, sum = 0.0;
      for (size_t i = 0; i < signatures[a].size(); ++i) {
        diff += std::fabs(signatures[a][i] - signatures[b][i]);
        sum += signatures[a][i] + signatures[b][i];
      }
      EXPECT_GT(diff / sum, 0.08) << a << " and " << b << " look alike";
    }
  // Upright: a "7" has its bar at the top of its band (towards larger v), a "1" is not mirrored that way.
  auto rowBrightness = [&](int d, float fromBottom) {
    int y = d * band + static_cast<int>(band * fromBottom);
    int lit = 0;
    for (int x = 0; x < p.width; ++x) lit += p.luminance(x, y) > 200.0f;
    return lit;
  };
  EXPECT_GT(rowBrightness(7, 0.8f), 2 * rowBrightness(7, 0.2f));
}

// The sky box meets faces edge to edge: the right edge of +x (top row, first cell) is the same line of
// sky as the left edge of +z (bottom row, middle cell), and the top edge of +z meets the bottom edge of +y.
TEST(MediaPictures, SkyFacesFollowTheCubeLayoutSoEdgesMatch) {
  Picture p;
  ASSERT_TRUE(loadPicture("duo-space.jpg", &p));
  ASSERT_EQ(p.width * 2, p.height * 3);
  const int cell = p.width / 3;
  auto compare = [&](auto pixelA, auto pixelB) {
    double diff = 0.0;
    for (int i = 0; i < cell; ++i) diff += std::fabs(pixelA(i) - pixelB(i));
    return diff / cell;
  };
  // Bottom row of the picture is y 0..cell-1 (lower-left origin); the top row is y cell..2*cell-1.
  auto plusXRight = [&](int i) { return p.luminance(cell - 1, cell + i); };
  auto plusZLeft = [&](int i) { return p.luminance(cell, i); };
  auto minusZLeft = [&](int i) { return p.luminance(2 * cell, i); };
  double matching = compare(plusXRight, plusZLeft);
  double unrelated = compare(plusXRight, minusZLeft);
  EXPECT_LT(matching, 3.0);
  EXPECT_LT(matching * 3.0, unrelated);
  // +z's top edge (x = cell + i, y = cell - 1) is the line of sky at (-a, 1, 1); on +y (right = +x,
  // up = +z) that is its top edge, running the other way.
  auto plusZTop = [&](int i) { return p.luminance(cell + i, cell - 1); };
  auto plusYTop = [&](int i) { return p.luminance(3 * cell - 1 - i, 2 * cell - 1); };
  EXPECT_LT(compare(plusZTop, plusYTop), 3.0);
}

struct Audio {
  long rate = 0;
  int channels = 0;
  std::vector<float> mono;  // channels averaged
};

bool loadSound(const std::string& name, Audio* out) {
  OggVorbis_File vf;
  if (ov_fopen((kData + "sounds/" + name).c_str(), &vf) != 0) return false;
  vorbis_info* info = ov_info(&vf, -1);
  out->rate = info->rate;
  out->channels = info->channels;
  float** pcm = nullptr;
  int section = 0;
  long n = 0;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < n; ++i) {
      float v = 0.0f;
      for (int c = 0; c < out->channels; ++c) v += pcm[c][i];
      out->mono.push_back(v / out->channels);
    }
  ov_clear(&vf);
  return n == 0;
}

double rmsOf(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / s.size());
}

struct SoundCase {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
};

const SoundCase kSounds[] = {
    {"engine.ogg", 0.5, 10.0, true},
    {"break.ogg", 0.5, 10.0, true},
    {"never_ever_land.ogg", 60.0, 240.0, true},
    {"Sharp_wipe_reverb.ogg", 0.5, 3.0, false},
    {"explosion.ogg", 1.5, 6.0, false},
    {"WilhelmScream.ogg", 0.8, 3.0, false},
    {"echo.ogg", 1.5, 8.0, false},
};

TEST(MediaSounds, EverySoundDecodesWithItsLengthAndLevelAndLoopsJoinSmoothly) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    Audio a;
    ASSERT_TRUE(loadSound(c.name, &a));
    EXPECT_EQ(a.rate, 44100);
    double seconds = static_cast<double>(a.mono.size()) / a.rate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    double rms = rmsOf(a.mono);
    EXPECT_GT(rms, 0.05) << "too quiet to hear at the game's volumes";
    float peak = 0.0f;
    for (float v : a.mono) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f) << "clips";
    if (c.loops) {
      // Across the seam the wave moves no more than it does between neighbouring samples elsewhere.
      std::vector<float> steps;
      for (size_t i = 1; i < a.mono.size(); ++i) steps.push_back(std::fabs(a.mono[i] - a.mono[i - 1]));
      std::sort(steps.begin(), steps.end());
      float p99 = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::fabs(a.mono.front() - a.mono.back()), p99);
      // No fade to silence at either end: a loop that fades in or out pumps every time round.
      size_t edge = a.rate / 20;
      std::vector<float> head(a.mono.begin(), a.mono.begin() + edge), tail(a.mono.end() - edge, a.mono.end());
      EXPECT_GT(rmsOf(head), rms * 0.1);
      EXPECT_GT(rmsOf(tail), rms * 0.1);
    } else {
      // One-shots start and end at rest, so they neither click in nor cut off.
      EXPECT_LT(std::fabs(a.mono.front()), 0.05f);
      EXPECT_LT(std::fabs(a.mono.back()), 0.01f);
    }
  }
}

// The music at volume 0.4 must sit under the engine over the whole range the game plays it at (0.2 to
// 1.2), yet stay audible.
TEST(MediaSounds, MusicSitsUnderTheEngine) {
  Audio engine, music;
  ASSERT_TRUE(loadSound("engine.ogg", &engine));
  ASSERT_TRUE(loadSound("never_ever_land.ogg", &music));
  EXPECT_LT(0.4 * rmsOf(music.mono), 0.2 * rmsOf(engine.mono));
  EXPECT_GT(0.4 * rmsOf(music.mono), 0.1 * rmsOf(engine.mono)) << "music too quiet to hear";
}

}  // namespace
