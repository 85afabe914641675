#include "daemon/ServiceDaemon.h"

#include "daemon/ServiceCertificate.h"
#include "daemon/ServiceRoutes.h"
#include "service/Launches.h"

#include <systemd/sd-daemon.h>

#include <cstdio>
#include <thread>

namespace {

constexpr const char* kLoopback = "127.0.0.1";

const char* notification(ServiceState state) {
    switch (state) {
        case ServiceState::StartPending: return "STATUS=Starting";
        case ServiceState::Running: return "READY=1\nSTATUS=Running";
        case ServiceState::StopPending: return "STOPPING=1\nSTATUS=Stopping";
        case ServiceState::Stopped: return "STATUS=Stopped";
    }
    return "";
}

}  // namespace

std::filesystem::path serviceCertificatePath(const std::filesystem::path& serviceFolder) {
    return (serviceFolder / "../cert/ssl_cert.pem").lexically_normal();
}

ServiceListeners::ServiceListeners(ServiceRoutes& routes) : routes_(routes) {}

ServiceListeners::~ServiceListeners() { stop(); }

void ServiceListeners::start(const ServiceOptions& options) {
    const std::filesystem::path certificate = serviceCertificatePath(options.serviceFolder);
    try {
        ensureServiceCertificate(certificate);
    } catch (const ServiceCertificateError& error) {
        throw ServiceStartError(error.what());
    }
    const ServiceListener::Handler answer = [this](const httplib::Request& request, httplib::Response& response,
                                                   bool secure) { routes_.handleServiceRequest(request, response, secure); };
    https_ = std::make_unique<ServiceListener>(answer, WORKERS, certificate);
    http_ = std::make_unique<ServiceListener>(answer, WORKERS, std::filesystem::path());
    httpPort_ = http_->start(options.httpPort, "http");
    httpsPort_ = https_->start(options.httpsPort, "https");
}

void ServiceListeners::stop() {
    // Both stop at once: each lets its requests in flight finish.
    std::thread secure;
    if (https_) secure = std::thread([this] { https_->stop(); });
    if (http_) http_->stop();
    if (secure.joinable()) secure.join();
    http_.reset();
    https_.reset();
}

int runService(const ServiceOptions& options, AuthorizationSettings authorization, UserSessionLauncher& launcher,
               const StatusHook& hook, const std::function<void()>& waitForStop) {
    auto report = [&hook](ServiceState state) {
        sd_notify(0, notification(state));
        if (hook) hook(state);
    };
    report(ServiceState::StartPending);
    const auto decrypter = authorization.decrypter;
    Authorization check(std::move(authorization));
    Launches launches(installPathsAtStart(), decrypter, launcher);
    ServiceRoutes routes(check, launches, options.site, options.serviceFolder);
    ServiceListeners listeners(routes);
    try {
        listeners.start(options);
    } catch (const ServiceStartError& error) {
        std::fprintf(stderr, "cuevora-service: %s\n", error.what());
        report(ServiceState::Stopped);
        return 254;
    }
    std::printf("cuevora-service: listening on %s:%d (http) and %s:%d (https)\n", kLoopback, listeners.httpPort(),
                kLoopback, listeners.httpsPort());
    std::fflush(stdout);
    report(ServiceState::Running);
    waitForStop();
    report(ServiceState::StopPending);
    listeners.stop();
    report(ServiceState::Stopped);
    return 0;
}
