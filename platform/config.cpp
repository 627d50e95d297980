/*
 * Hands every caller the same settings object, built on first use.
 */
#include "platform/config.h"

Config& config() {
  static Config instance;
  return instance;
}
