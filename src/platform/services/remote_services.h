#pragma once
// SPDX-License-Identifier: Apache-2.0
// The remote services of the platform: the services server's address, the remote configuration
// service, push messages, crash reports and the services' app with the analytics switch.
#include "platform/services/crash_reporter.h"
#include "platform/services/crash_upload.h"
#include "platform/services/poll_timer.h"
#include "platform/services/push_feed.h"
#include "platform/services/push_service.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/services_address.h"
#include "platform/services/services_app.h"
#include "platform/services/services_server_process.h"

namespace bd {

// Registers the value records and the fetch info the driver reads:
//   get FetchInfo.lastFetchStatus / lastFetchFailureReason / throttledEndTime / fetchTime /
//       lastError / server
void registerRemoteServiceTypes();

// Every remote service back to its start state (tests).
void resetRemoteServicesForTests();

}  // namespace bd
