// SPDX-License-Identifier: Apache-2.0
// The campaign list is JSON text from the remote configuration: any text gives a list (empty when
// it is not one), and each campaign's text form, which the panel writes into its log, never fails.
#include "fuzz_support.h"

#include "platform/core/registry.h"
#include "remote/xpromotion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bd::fuzz::setUp();
  const bd::Xpromo_campaignsList list = bd::parseCampaignList(std::string(reinterpret_cast<const char*>(data), size));
  for (const bd::Xpromo_campaigns& c : list.xpromo_campaigns)
    (void)bd::writeValue(c).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
