// SPDX-License-Identifier: Apache-2.0
// Push messages come from the services server and the driver as JSON: any text gives a message
// (members of the wrong kind left out), and the listener writes it out line by line, each part in
// its printable form.
#include "platform/services/push_service.h"
#include "remote/service_listeners.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json j = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                                 reinterpret_cast<const char*>(data) + size, nullptr, false);
  const bd::PushMessage m = bd::pushMessageFromJson(j);
  const std::vector<std::string> lines = bd::pushMessageLines(m);
  if (lines.empty() || lines.front() != "Received a new message") __builtin_trap();
  // Every part of a message comes from outside: none may break a log line.
  for (const std::string& line : lines)
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  return 0;
}
