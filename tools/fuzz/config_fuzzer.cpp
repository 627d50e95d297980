// Feeds any bytes to the configuration reader, as a damaged or hand-edited config.cfg would. Beyond
// memory errors and undefined behaviour it checks what start-up relies on afterwards: a window size
// that can be opened, and folder prefixes no longer than the reader's 63-character buffer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/config_file.h"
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
  applyWindowSizeFallback(cfg);
  require(cfg.width > 0 && cfg.height > 0);
  return 0;
}
