/*
 * Decides whether a step needs the local service stopped, stops it with repeated attempts, and
 * starts it again. needsServiceRestart looks into the staging folder, so the packages must be
 * staged before stopLocalService is called. Stop and start requests are both followed by
 * settledState, because an accepted request does not mean the service has reached its new state.
 */
#include "core/ServiceSteps.h"

#include "core/FolderListing.h"
#include "core/UpdateContext.h"
#include "core/UpdaterView.h"

#include "platform/ServiceControl.h"

#include <tinyxml2.h>

#include <stdexcept>

namespace {

using platform::ServiceRequest;
using platform::ServiceState;

constexpr int POLL_MS = 100;
// Waits of POLL_MS: 30 seconds for a state to settle, 20 seconds for a stop or start.
constexpr int STATE_POLLS = 300;
constexpr int REQUEST_POLLS = 200;
constexpr int STOP_ATTEMPTS = 30;
constexpr int ATTEMPT_PAUSE_MS = 1000;
constexpr int RESTART_TRIES = 3;

// Result codes of one stop attempt.
constexpr int STOPPED = 1;
constexpr int NOT_INSTALLED = -1;
constexpr int ACCESS_DENIED = -2;
constexpr int OTHER_FAILURE = -100;

// Accepts both separators, so the name is found whichever one a path uses.
std::string lastComponent(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The state once it is no longer pending, polled for at most `polls` waits.
ServiceState settledState(UpdateContext& context, int polls) {
    // The state is read once before any wait, so a settled service costs no delay. The result can
    // still be Pending when the polls run out, and callers compare it with the state they need.
    ServiceState state = context.service.state();
    for (int waited = 0; state == ServiceState::Pending && waited < polls; ++waited) {
        context.sleepMs(POLL_MS);
        state = context.service.state();
    }
    return state;
}

// Makes one attempt. A service that is not installed is reported without sending a request, and
// one that vanishes while stopping counts as stopped.
int sendServiceStop(UpdateContext& context) {
    if (context.service.state() == ServiceState::NotInstalled) return NOT_INSTALLED;
    switch (context.service.stop()) {
        case ServiceRequest::AccessDenied: return ACCESS_DENIED;
        case ServiceRequest::Failed: return OTHER_FAILURE;
        case ServiceRequest::Accepted: break;
    }
    const ServiceState state = settledState(context, REQUEST_POLLS);
    return state == ServiceState::Stopped || state == ServiceState::NotInstalled ? STOPPED : OTHER_FAILURE;
}

}  // namespace

bool queryServiceState(UpdateContext& context) { return settledState(context, STATE_POLLS) == ServiceState::Running; }

bool needsServiceRestart(const tinyxml2::XMLElement& step, const std::string& stagingFolder) {
    for (const tinyxml2::XMLElement* command = step.FirstChildElement("command"); command;
         command = command->NextSiblingElement("command")) {
        const char* text = command->GetText();
        if (text && std::string(text) == "local-service-restart") return true;
    }
    for (const std::string& item : listDirectory(stagingFolder, "", true, false))
        if (lastComponent(item) == "Cuevora_service") return true;
    return false;
}

void stopLocalService(UpdateContext& context, const tinyxml2::XMLElement& step, const std::string& stagingFolder,
                      bool& serviceStopped) {
    // Set before the early return, so a step that does not need the service stopped reports false.
    serviceStopped = false;
    if (!needsServiceRestart(step, stagingFolder)) return;
    context.view.setText(UpdaterControl::DetailLine, std::string("Stopping ") + LOCAL_SERVICE_NAME);
    // Must be read before the first stop request, since afterwards the earlier state is lost; it
    // decides whether a failure matters.
    const bool wasRunning = queryServiceState(context);
    bool stopDone = false;
    // Up to 30 attempts with a pause of one second between them, so at most 29 pauses. Access
    // denied is retried like any other failure.
    for (int attempt = 0;; ++attempt) {
        const int code = sendServiceStop(context);
        stopDone = code == STOPPED || code == NOT_INSTALLED;
        serviceStopped = !wasRunning || stopDone;
        if (stopDone || attempt + 1 >= STOP_ATTEMPTS) break;
        context.sleepMs(ATTEMPT_PAUSE_MS);
    }
    // A service that was not running never raises an error here, even if its stop requests failed.
    if (wasRunning && !stopDone)
        throw std::runtime_error(std::string("Unable to stop service '") + LOCAL_SERVICE_NAME + "'.");
}

bool restartLocalService(UpdateContext& context) {
    context.view.setText(UpdaterControl::DetailLine, std::string("Restarting ") + LOCAL_SERVICE_NAME);
    // Pauses fall only between tries. If each start is accepted but stays pending, the waits add
    // up to 3 × 20 + 2 = 62 seconds.
    for (int attempt = 0; attempt < RESTART_TRIES; ++attempt) {
        if (attempt > 0) context.sleepMs(ATTEMPT_PAUSE_MS);
        if (context.service.start() != ServiceRequest::Accepted) continue;
        if (settledState(context, REQUEST_POLLS) == ServiceState::Running) return true;
    }
    context.view.setText(UpdaterControl::DetailLine,
                         std::string("Unable to restart service '") + LOCAL_SERVICE_NAME + "'.");
    return false;
}
