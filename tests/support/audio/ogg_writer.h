// Writes OGG Vorbis files at run time, so sound tests hear tones whose frequencies and lengths they
// chose themselves instead of trusting shipped files.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace testaudio {

// Interleaved samples in -1..1.
struct Tone {
  std::vector<float> samples;
  int channels = 1;
  int sampleRate = 44100;
};

// A sine of the given length; a whole number of periods per second makes it loop without a click.
inline Tone sine(double hz, double seconds, int sampleRate = 44100, int channels = 1,
                 float amplitude = 0.5f) {
  Tone tone;
  tone.channels = channels;
  tone.sampleRate = sampleRate;
  const int frames = static_cast<int>(seconds * sampleRate + 0.5);
  for (int i = 0; i < frames; ++i) {
    const float value = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / sampleRate));
    for (int c = 0; c < channels; ++c) tone.samples.push_back(value);
  }
  return tone;
}

// first followed by second; both must have the same layout.
inline Tone concat(Tone first, const Tone& second) {
  first.samples.insert(first.samples.end(), second.samples.begin(), second.samples.end());
  return first;
}

namespace detail {
inline void writePages(ogg_stream_state& stream, FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    fwrite(page.header, 1, page.header_len, out);
    fwrite(page.body, 1, page.body_len, out);
  }
}
}  // namespace detail

// Encodes tone into path. False when the file cannot be written or the encoder refuses the layout.
inline bool writeOgg(const std::string& path, const Tone& tone) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, tone.channels, tone.sampleRate, 0.5f) != 0) {
    vorbis_info_clear(&info);
    std::fclose(out);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  detail::writePages(stream, out, true);

  const int frames = static_cast<int>(tone.samples.size()) / tone.channels;
  const int chunk = 1024;
  for (int start = 0;; start += chunk) {
    const int count = std::min(chunk, frames - start);
    if (count > 0) {
      float** channels = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < tone.channels; ++c)
          channels[c][i] = tone.samples[(start + i) * tone.channels + c];
    }
    vorbis_analysis_wrote(&dsp, std::max(count, 0));  // a count of 0 marks the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        detail::writePages(stream, out, false);
      }
    }
    if (count <= 0) break;
  }
  detail::writePages(stream, out, true);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return std::fclose(out) == 0;
}

}  // namespace testaudio
