// SPDX-License-Identifier: Apache-2.0
// The remote-configuration document comes from the services server: any bytes are either a
// document of key → text or refused with a reason, and every value reads in all three views.
#include "platform/services/remote_config_service.h"
#include "remote/remote_config.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> values;
  std::string error;
  const bool ok = bd::parseConfigDocument(text, values, error);
  // A refused document leaves the values as they were (here: none) and says why.
  if (ok != error.empty() || (!ok && !values.empty())) __builtin_trap();
  for (const auto& [key, value] : values) {
    const bd::ConfigValue v{value, bd::ValueSource::RemoteValue};
    (void)v.booleanValue();
    (void)bd::truncateToInt(v.doubleValue());
  }
  return 0;
}
