/*
 * Measures, levels and encodes float sound. levelTo finds one gain from the RMS and passes each
 * channel through the soft limiter; writeOgg then feeds the samples through the Vorbis encoder in
 * chunks and writes the resulting Ogg pages. A write error is remembered while encoding carries
 * on, so the codec state is cleared and the file closed on one path.
 */
#include "sound_buffer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

float peakOf(const Samples& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Summed in double, since a long float sum would lose the small squares; an empty buffer counts as
// silence.
float rmsOf(const Samples& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

namespace {

void shape(Samples& s, float gain, float ceiling) {
  // Linear below the knee, tanh above it, never beyond the ceiling.
  const float knee = ceiling * 0.8f;
  for (float& v : s) {
    float x = v * gain;
    float a = std::fabs(x);
    // tanh has slope 1 at 0, so the curve leaves the straight part without a kink. With ceiling 1
    // the knee is 0.8, and an input of 1.0 becomes 0.8 + 0.2 * tanh(1), about 0.95.
    if (a > knee) a = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
    v = x < 0.0f ? -a : a;
  }
}

}  // namespace

void levelTo(Sound& sound, float rms, float ceiling) {
  float current = sound.stereo() ? std::sqrt(0.5f * (rmsOf(sound.left) * rmsOf(sound.left) +
                                                     rmsOf(sound.right) * rmsOf(sound.right)))
                                 : rmsOf(sound.left);
  // One gain for both channels keeps the stereo balance; silence keeps gain 1 instead of dividing
  // by zero.
  float gain = current > 0.0f ? rms / current : 1.0f;
  shape(sound.left, gain, ceiling);
  if (sound.stereo()) shape(sound.right, gain, ceiling);
}

namespace {

bool writePages(ogg_stream_state& os, FILE* out, bool flush) {
  ogg_page page;
  // Flushing forces out a part-filled page; pageout waits until enough packets have gathered.
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    if (std::fwrite(page.header, 1, page.header_len, out) != static_cast<size_t>(page.header_len))
      return false;
    if (std::fwrite(page.body, 1, page.body_len, out) != static_cast<size_t>(page.body_len)) return false;
  }
  return true;
}

}  // namespace

bool writeOgg(const Sound& sound, const std::string& path, float quality) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::printf("FAILED to open %s\n", path.c_str());
    return false;
  }
  const int channels = sound.stereo() ? 2 : 1;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, kSampleRate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "harrowquill assetgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x48516c6c);  // fixed serial: the files must not change between runs

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Vorbis audio must begin on a fresh page, so the three header packets are flushed first.
  bool ok = writePages(os, out, true);

  const size_t total = sound.left.size();
  const size_t chunk = 4096;
  // The loop runs once more after the last samples to send the end mark: 10000 samples go as 4096,
  // 4096, 1808 and 0. In a stereo sound right must be at least as long as left.
  for (size_t pos = 0;; pos += chunk) {
    size_t n = pos < total ? std::min(chunk, total - pos) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buffer[0][i] = sound.left[pos + i];
        if (channels == 2) buffer[1][i] = sound.right[pos + i];
      }
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end of the stream
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is asked for here; the bitrate layer takes the block and hands out packets
      // below.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = writePages(os, out, false) && ok;
      }
    }
    if (n == 0) break;
  }
  ok = writePages(os, out, true) && ok;
  // Cleared in reverse order of dependence: the block uses the dsp state, which uses the info.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose stands first so that the file is closed even after a failure; it also reports errors
  // from the final buffered write.
  ok = std::fclose(out) == 0 && ok;
  std::printf("%s %s (%.2f s, %s, rms %.3f, peak %.3f)\n", ok ? "wrote" : "FAILED to write", path.c_str(),
              static_cast<double>(total) / kSampleRate, channels == 2 ? "stereo" : "mono",
              static_cast<double>(rmsOf(sound.left)), static_cast<double>(peakOf(sound.left)));
  return ok;
}
