#pragma once
// Remote services: the process-wide remote configuration values and the cross-promotion panel.
namespace bd {
void registerRemoteTypes();
}
