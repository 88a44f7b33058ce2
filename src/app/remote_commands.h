#pragma once
// SPDX-License-Identifier: Apache-2.0
// The driver's commands for the remote services:
//   remote serve DIR | remote stop   the services server over DIR for this run, and the game
//                                    pointed at it
//   push TEXT                        a push message: a JSON object, or the body of a notification
//   crash [segv|bus|ill|fpe|abort]   a deliberate fault in a child process of the game: the crash
//                                    handlers write their report, which the next start finds
// and the state key "remote": the last fetch's info (also readable as FetchInfo.* through `get`)
// and "pushMessages", the number of messages that came from the services server.
#include "app/driver.h"

namespace bd {
void addRemoteCommands(Driver& driver);
}
