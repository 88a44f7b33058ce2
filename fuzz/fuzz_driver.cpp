// Driver scripts are outside input: every line gets a reply or an error, never a crash.
#include "fuzz_support.h"

#include "app/driver.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bd::fuzz::setUp();
  static bd::Driver driver;
  driver.stepFrame = [] { bd::Runtime::get().frame(); };
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::string line;
  int n = 0;
  while (std::getline(in, line) && n < 64) {
    // Long waits would only make the fuzzer slow, not find more.
    if (line.find("wait") != std::string::npos || line.find("frames") != std::string::npos ||
        line.find("until") != std::string::npos || line.find("quit") != std::string::npos)
      continue;
    driver.execute(line, ++n);
  }
  return 0;
}
