#include "daemon/ServiceDaemon.h"

#include "daemon/ServiceCertificate.h"
#include "daemon/ServiceRoutes.h"
#include "service/Launches.h"

#include <httplib.h>
#include <sys/socket.h>
#include <systemd/sd-daemon.h>

#include <atomic>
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

struct ServiceListeners::Listener {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> ended{false};
};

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
    auto https = std::make_unique<httplib::SSLServer>(certificate.c_str(), certificate.c_str());
    if (!https->is_valid())
        throw ServiceStartError("cannot read the TLS certificate and key in " + certificate.string());

    auto bind = [this](httplib::Server& server, int port, bool secure, const char* kind) {
        server.new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
        // The library's default also sets SO_REUSEPORT, which would let a second service bind
        // a port in use and share its connections: reuse the address only.
        server.set_socket_options([](int socket) {
            const int yes = 1;
            ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // A reply goes out as two writes, its header block and its body; with Nagle's algorithm
        // the body waits for the client's delayed acknowledgement of the header (40 ms on
        // Linux), so most picture replies would take 40 ms. The accepted connections inherit
        // this option from the listening socket.
        server.set_tcp_nodelay(true);
        server.set_pre_routing_handler([this, secure](const httplib::Request& request, httplib::Response& response) {
            routes_.handleServiceRequest(request, response, secure);
            return httplib::Server::HandlerResponse::Handled;
        });
        const int bound = port == 0 ? server.bind_to_any_port(kLoopback) : (server.bind_to_port(kLoopback, port) ? port : -1);
        if (bound <= 0)
            throw ServiceStartError(std::string("cannot listen on ") + kLoopback + ":" + std::to_string(port) + " (" +
                                    kind + "): the port is in use or not allowed");
        return bound;
    };
    auto http = std::make_unique<httplib::Server>();
    httpPort_ = bind(*http, options.httpPort, false, "http");
    httpsPort_ = bind(*https, options.httpsPort, true, "https");

    http_ = launch(std::move(http));
    https_ = launch(std::move(https));
}

std::unique_ptr<ServiceListeners::Listener> ServiceListeners::launch(std::unique_ptr<httplib::Server> server) {
    auto listener = std::make_unique<Listener>();
    listener->server = std::move(server);
    httplib::Server& running = *listener->server;
    listener->thread = std::thread([&running, &listener = *listener] {
        running.listen_after_bind();
        listener.ended = true;
    });
    // The library's stop only acts on a running server: wait until this one runs.
    while (!running.is_running() && !listener->ended) std::this_thread::yield();
    return listener;
}

void ServiceListeners::stop() {
    for (auto* listener : {&http_, &https_}) {
        if (!*listener) continue;
        (*listener)->server->stop();
        (*listener)->thread.join();
        listener->reset();
    }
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
