// Stopping the local service around a step that replaces its files, and starting it again.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLElement;
}
struct UpdateContext;

/// The name the player is shown for the local service.
inline constexpr const char* LOCAL_SERVICE_NAME = "Cuevora service";

/// True when the service runs; a pending state is awaited for up to 30 seconds.
bool queryServiceState(UpdateContext& context);

/// The step asks for it ("local-service-restart" command) or brings a new service program (a
/// file "Cuevora_service", exactly so, in any folder of the staging folder).
bool needsServiceRestart(const tinyxml2::XMLElement& step, const std::string& stagingFolder);

/// Stops the service when the step needs it. `serviceStopped` tells whether it is stopped now
/// (a service that is not installed, or was not running, counts as stopped). Throws "Unable to
/// stop service 'Cuevora service'." when a running service did not stop.
void stopLocalService(UpdateContext& context, const tinyxml2::XMLElement& step, const std::string& stagingFolder,
                      bool& serviceStopped);

/// Starts the service again (three tries); true when it runs. On failure the detail line says
/// so; nothing is raised.
bool restartLocalService(UpdateContext& context);
