#include "audio/pcm_clip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace {

constexpr int kReadChunkBytes = 16384;
constexpr int kLittleEndian = 0;
constexpr int kSixteenBit = 2;
constexpr int kSigned = 1;
constexpr ogg_int64_t kMostFramesReserved = 48000LL * 60 * 20;  // twenty minutes

// Appends every frame the stream still holds. False on a corrupt stream.
bool readAllSamples(OggVorbis_File& file, PcmClip& clip) {
  std::vector<char> chunk(kReadChunkBytes);
  int section = 0;
  for (;;) {
    long got = ov_read(&file, chunk.data(), kReadChunkBytes, kLittleEndian, kSixteenBit, kSigned, &section);
    if (got == 0) return true;
    // A hole in the stream (OV_HOLE) is recoverable; anything else is not.
    if (got == OV_HOLE) continue;
    if (got < 0) return false;
    // Chained streams may change layout between sections; one buffer cannot hold that.
    vorbis_info* info = ov_info(&file, section);
    if (info == nullptr || info->channels != clip.channels || info->rate != clip.sampleRate) return false;
    const int16_t* first = reinterpret_cast<const int16_t*>(chunk.data());
    clip.samples.insert(clip.samples.end(), first, first + got / kSixteenBit);
  }
}

}  // namespace

bool decodeOggFile(const std::string& path, PcmClip& clip) {
  clip = PcmClip{};
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) return false;  // ov_fopen cleans up after itself on failure

  bool ok = false;
  vorbis_info* info = ov_info(&file, -1);
  if (info != nullptr && (info->channels == 1 || info->channels == 2) && info->rate > 0) {
    clip.channels = info->channels;
    clip.sampleRate = static_cast<int>(info->rate);
    // Knowing the length up front spares the copies (and twice the peak memory) of a growing vector.
    // The length comes from the file's last page, so a damaged file may claim anything: cap it.
    const ogg_int64_t frames = std::min<ogg_int64_t>(ov_pcm_total(&file, -1), kMostFramesReserved);
    if (frames > 0) clip.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(clip.channels));
    ok = readAllSamples(file, clip) && !clip.empty();
  }
  ov_clear(&file);
  if (!ok) clip = PcmClip{};
  return ok;
}
