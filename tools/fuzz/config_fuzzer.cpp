// Feeds any bytes to the configuration reader, as a damaged or hand-edited config.cfg would. Beyond
// memory errors and undefined behaviour it checks what start-up relies on afterwards: a window size
// that can be opened, folder prefixes no longer than the reader's 63-character buffer, and a picture
// scale and target frame rate the resolution control can use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/config_file.h"
#include "render/resolution_scale.h"
#include "tools/fuzz/fuzz_files.h"

namespace {

constexpr size_t kMaxValueLength = 63;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config cfg;
  readConfigText(cfg, std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string* folder : {&cfg.modelFolder, &cfg.textureFolder, &cfg.soundFolder}) {
    require(folder->size() <= kMaxValueLength);
    require(folder->find('\0') == std::string::npos);
  }
  require(cfg.resolutionScale >= ResolutionScale::kMinScale && cfg.resolutionScale <= 1.0f);
  require(cfg.targetFps >= 10.0f && cfg.targetFps <= 240.0f);
  applyWindowSizeFallback(cfg);
  require(cfg.width > 0 && cfg.height > 0);
  return 0;
}
