#pragma once
// SPDX-License-Identifier: Apache-2.0
// Remote services of the game: the remote configuration (RemoteConfig), the cross-promotion
// campaign panel (XPromotion), the promotion button with its downloader and weekly refresh
// (CPPluginInitializer, UpdateManager, CPPlugin), and the listeners on push messages, crash
// reporting and advert impressions (PushNotifications, CrashReportingInit, MediationEventManager).
namespace bd {
// Registers the types, and tells crash reporting whether the player allows reports to be sent.
void registerRemoteTypes();
}
