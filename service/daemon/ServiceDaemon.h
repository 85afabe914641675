// The local service's life: start pending, both listeners bound on 127.0.0.1 (plain HTTP and
// TLS, 10 workers each; ServiceListener) and answering at once, running, waiting for the stop,
// stop pending, the listeners stopped after the requests in flight have been answered, stopped.
// Every state goes to a status hook and to systemd (sd_notify; nothing happens outside systemd).
#pragma once

#include "daemon/ServiceListener.h"
#include "daemon/ServiceSite.h"
#include "service/Authorization.h"

#include <filesystem>
#include <functional>
#include <memory>

class ServiceRoutes;
class UserSessionLauncher;

/// The service's states, numbered as the service manager of the original system numbered them.
enum class ServiceState { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

/// Called on every change of state.
using StatusHook = std::function<void(ServiceState)>;

struct ServiceOptions {
    /// The folder the service's relative paths start from (its program folder).
    std::filesystem::path serviceFolder;
    /// The plain HTTP and TLS ports on 127.0.0.1; 0 takes any free port.
    int httpPort = 32523;
    int httpsPort = 32524;
    ServiceSite site;
};

/// The two listeners on 127.0.0.1. Both are bound before `start` returns, so connections are
/// accepted from then on.
class ServiceListeners {
public:
    /// Each listener's workers.
    static constexpr std::size_t WORKERS = 10;

    explicit ServiceListeners(ServiceRoutes& routes);
    ~ServiceListeners();
    ServiceListeners(const ServiceListeners&) = delete;
    ServiceListeners& operator=(const ServiceListeners&) = delete;

    /// Binds both ports of `options` (making the TLS certificate "../cert/ssl_cert.pem" when it
    /// is missing) and starts answering. Throws ServiceStartError.
    void start(const ServiceOptions& options);
    /// The ports bound (useful when the options asked for any free port).
    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    /// Stops accepting, lets the requests in flight finish and joins every worker.
    void stop();

private:
    ServiceRoutes& routes_;
    std::unique_ptr<ServiceListener> http_;
    std::unique_ptr<ServiceListener> https_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
};

/// The certificate file of the TLS listener.
std::filesystem::path serviceCertificatePath(const std::filesystem::path& serviceFolder);

/// Runs the service until `waitForStop` returns: the states through `hook` and sd_notify, the
/// listeners, the installation's paths and the launches through `launcher`. Returns 0 after a
/// stop, 254 when the service could not start (the reason on standard error).
int runService(const ServiceOptions& options, AuthorizationSettings authorization, UserSessionLauncher& launcher,
               const StatusHook& hook, const std::function<void()>& waitForStop);
