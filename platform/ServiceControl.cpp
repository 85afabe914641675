#include "platform/ServiceControl.h"

#include "platform/ChildProcess.h"

#include <sstream>

namespace platform {
namespace {

constexpr const char* SYSTEMCTL = "/usr/bin/systemctl";
// systemctl's exit status when the caller lacks the rights (polkit refused).
constexpr int EXIT_NOT_PERMITTED = 4;

class SystemctlController : public ServiceController {
public:
    explicit SystemctlController(std::string unit) : unit_(std::move(unit)) {}

    ServiceState state() override {
        const ChildResult result = runChild(SYSTEMCTL, systemctlStateArguments(unit_), ChildOutput::Capture);
        if (!result.started || !result.exited || result.exitCode != 0) return ServiceState::Unknown;
        return parseSystemctlState(result.output);
    }
    ServiceRequest stop() override { return request(systemctlStopArguments(unit_)); }
    ServiceRequest start() override { return request(systemctlStartArguments(unit_)); }

private:
    static ServiceRequest request(const std::vector<std::string>& arguments) {
        const ChildResult result = runChild(SYSTEMCTL, arguments, ChildOutput::Discard);
        if (result.started && result.exited && result.exitCode == 0) return ServiceRequest::Accepted;
        if (result.exited && result.exitCode == EXIT_NOT_PERMITTED) return ServiceRequest::AccessDenied;
        return ServiceRequest::Failed;
    }

    std::string unit_;
};

}  // namespace

std::unique_ptr<ServiceController> systemServiceController(const std::string& unit) {
    return std::make_unique<SystemctlController>(unit);
}

std::vector<std::string> systemctlStateArguments(const std::string& unit) {
    return {"show", "-p", "LoadState,ActiveState", "--", unit};
}

std::vector<std::string> systemctlStopArguments(const std::string& unit) { return {"stop", "--no-block", "--", unit}; }

std::vector<std::string> systemctlStartArguments(const std::string& unit) {
    return {"start", "--no-block", "--", unit};
}

ServiceState parseSystemctlState(const std::string& output) {
    std::istringstream lines(output);
    std::string line, load, active;
    while (std::getline(lines, line)) {
        if (line.rfind("LoadState=", 0) == 0) load = line.substr(10);
        if (line.rfind("ActiveState=", 0) == 0) active = line.substr(12);
    }
    if (load == "not-found") return ServiceState::NotInstalled;
    if (active == "active") return ServiceState::Running;
    if (active == "inactive" || active == "failed") return ServiceState::Stopped;
    if (active == "activating" || active == "deactivating" || active == "reloading") return ServiceState::Pending;
    return ServiceState::Unknown;
}

}  // namespace platform
