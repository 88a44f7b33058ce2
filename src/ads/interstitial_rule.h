#pragma once
// SPDX-License-Identifier: Apache-2.0
// The interstitial rule every interstitial trigger follows: with the advert start-up flag set,
// ask the facade for an interstitial (shown at once if the network has one ready, otherwise only
// a load starts); without it nothing happens. The trigger never waits for the advert.
namespace bd::interstitial_rule {

// Returns whether the request reached the facade. With logWhenOff, a request made before the
// flag is set writes "Plugin not initilized..." (the ShowAd(index) entry points do).
bool request(int index, bool logWhenOff = false);

}  // namespace bd::interstitial_rule
