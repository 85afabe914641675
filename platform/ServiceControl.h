// Control of the local service, which runs as a systemd unit: its state, and requests to stop
// and start it. The real controller runs systemctl; the updater's tests use a scripted one.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// The unit the local service is installed as.
inline constexpr const char* LOCAL_SERVICE_UNIT = "cuevora-service.service";

enum class ServiceState {
    NotInstalled,  ///< no such unit
    Running,       ///< active
    Stopped,       ///< inactive or failed
    Pending,       ///< activating, deactivating or reloading
    Unknown,       ///< the state could not be read
};

/// The answer to a stop or start request.
enum class ServiceRequest {
    Accepted,
    AccessDenied,  ///< refused for lack of rights (polkit said no)
    Failed,        ///< any other failure
};

class ServiceController {
public:
    virtual ~ServiceController() = default;
    virtual ServiceState state() = 0;
    /// Asks the service to stop without waiting for it.
    virtual ServiceRequest stop() = 0;
    /// Asks the service to start without waiting for it.
    virtual ServiceRequest start() = 0;
};

/// The controller of `unit` through /usr/bin/systemctl.
std::unique_ptr<ServiceController> systemServiceController(const std::string& unit = LOCAL_SERVICE_UNIT);

/// The arguments (after the program's name) that read, stop and start `unit`.
std::vector<std::string> systemctlStateArguments(const std::string& unit);
std::vector<std::string> systemctlStopArguments(const std::string& unit);
std::vector<std::string> systemctlStartArguments(const std::string& unit);

/// The state that `systemctl show -p LoadState,ActiveState` printed.
ServiceState parseSystemctlState(const std::string& output);

}  // namespace platform
