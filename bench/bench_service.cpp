// The local service's picture route over loopback, as the web site's pages use it: requests per
// second and latency (median, 99th percentile, longest) of a shop picture request whose token is
// already confirmed, from four keep-alive connections of cpp-httplib's client, on the plain and
// the TLS listener. Goal: at least 1,000 requests a second on 2 cores (taskset -c 0,1).
//
// Then the same picture request, and a CORS preflight, while another player's token is being
// confirmed by a page that answers after 2 s. The token check runs one request at a time for
// its whole length, so a picture request waits for that confirmation; the preflight needs no
// token and must go on as before. The counters then count the requests answered while the
// confirmation was in flight and the latency of those sent during it.
//
// The service runs in this process on free ports of 127.0.0.1, over an installation in a
// temporary folder, with a launcher that starts nothing. Run in the optimised tree:
// scripts/bench.sh bench_service.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Percentiles.h"
#include "daemon/ServiceDaemon.h"
#include "daemon/ServiceRoutes.h"
#include "foundation/AsymetricDecrypter.h"
#include "service/Authorization.h"
#include "service/Launches.h"
#include "service/daemon/InstalacionServicio.h"
#include "support/Esperas.h"
#include "support/FirmaSitioPrueba.h"
#include "support/LanzadorFalso.h"

namespace {

using Clock = std::chrono::steady_clock;
using cuevora::bench::percentil;

constexpr int kClients = 4;
constexpr const char* kMembersHost = "members.example";
constexpr const char* kPicture = "/getImageCatalog?id=cue_ash_2";
/// A shop picture's size in bytes.
constexpr std::size_t kPictureBytes = 48 * 1024;
/// How long the slow confirming page takes to answer.
constexpr std::chrono::seconds kSlowConfirmation{2};

/// The web site's confirming page on 127.0.0.1 (plain HTTP): "1" at once, or after
/// kSlowConfirmation while `slow` is set.
class ConfirmingPage {
public:
    ConfirmingPage() {
        page_.Get("/confirm.php", [this](const httplib::Request&, httplib::Response& response) {
            if (slow_.load()) {
                arrived_.store(true);
                std::this_thread::sleep_for(kSlowConfirmation);
            }
            response.set_content("1", "text/plain");
        });
        port_ = page_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { page_.listen_after_bind(); });
        cuevora::test::esperarQue([this] { return page_.is_running(); });
    }
    ~ConfirmingPage() {
        page_.stop();
        serving_.join();
    }

    int port() const { return port_; }
    /// Makes the following confirmations slow and forgets any earlier arrival.
    void beSlow() {
        arrived_.store(false);
        slow_.store(true);
    }
    /// True once a slow confirmation has reached the page.
    bool slowArrived() const { return arrived_.load(); }

private:
    httplib::Server page_;
    int port_ = 0;
    std::thread serving_;
    std::atomic<bool> slow_{false};
    std::atomic<bool> arrived_{false};
};

/// The service with both listeners, tokens signed by the benchmark's key pair and confirmed by
/// ConfirmingPage, one picture in the shop's folder.
class LoopbackService {
public:
    LoopbackService()
        : decrypter_(std::make_shared<AsymetricDecrypter>(site_.clavePublicaPem())),
          authorization_(authorizationSettings()),
          launches_(installation_.rutas(), decrypter_, launcher_),
          routes_(authorization_, launches_, serviceSite(kMembersHost, "ui.example"), installation_.carpetaServicio()),
          listeners_(routes_) {
        std::string picture(kPictureBytes, '\0');
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
        installation_.imagen("shop/products", "cue_ash_2.png", picture);
        ServiceOptions options;
        options.serviceFolder = installation_.carpetaServicio();
        options.httpPort = 0;
        options.httpsPort = 0;
        options.site = serviceSite(kMembersHost, "ui.example");
        listeners_.start(options);
    }

    /// A keep-alive client of the plain or the TLS listener (trusting the service's certificate).
    std::unique_ptr<httplib::Client> client(bool secure) const {
        auto c = std::make_unique<httplib::Client>(
            secure ? "https://127.0.0.1:" + std::to_string(listeners_.httpsPort())
                   : "http://127.0.0.1:" + std::to_string(listeners_.httpPort()));
        if (secure) {
            c->set_ca_cert_path(serviceCertificatePath(installation_.carpetaServicio()).c_str());
            c->enable_server_certificate_verification(true);
        }
        c->set_keep_alive(true);
        c->set_read_timeout(30, 0);
        return c;
    }
    /// The "Authorization" header of player `uid`'s token.
    httplib::Headers tokenOf(const std::string& uid) const {
        const std::string json = R"({"host":"127.0.0.1","page":"/confirm.php","port":")" +
                                 std::to_string(page_.port()) + R"(","uid":")" + uid + R"(","auth":"6f1c0a9e"})";
        return {{"Authorization", "Bearer " + site_.firmar(json)}};
    }
    ConfirmingPage& page() { return page_; }

private:
    AuthorizationSettings authorizationSettings() const {
        AuthorizationSettings s;
        s.decrypter = decrypter_;
        s.webSiteHosts = {"127.0.0.1"};
        // A clock that stands still: a confirmed login never expires.
        s.clock = [] { return std::int64_t{1000}; };
        return s;
    }

    cuevora::test::InstalacionServicio installation_;
    cuevora::test::FirmaSitioPrueba site_;
    ConfirmingPage page_;
    cuevora::test::LanzadorFalso launcher_;
    std::shared_ptr<AsymetricDecrypter> decrypter_;
    Authorization authorization_;
    Launches launches_;
    ServiceRoutes routes_;
    ServiceListeners listeners_;
};

/// One request's start and end, and whether it got the expected answer.
struct Sample {
    Clock::time_point start;
    Clock::time_point end;
    bool ok = false;
};

/// What a client sends: a picture request with a token, or a preflight.
using Send = std::function<bool(httplib::Client&)>;

Send pictureRequest(const httplib::Headers& token) {
    return [token](httplib::Client& client) {
        const auto reply = client.Get(kPicture, token);
        return reply && reply->status == 200 && reply->body.size() == kPictureBytes;
    };
}

Send preflightRequest() {
    const httplib::Headers headers{{"Origin", std::string("https://") + kMembersHost},
                                   {"Access-Control-Request-Method", "GET"},
                                   {"Access-Control-Request-Private-Network", "true"}};
    return [headers](httplib::Client& client) {
        const auto reply = client.Options(kPicture, headers);
        return reply && reply->status == 200 && reply->has_header("Access-Control-Allow-Origin");
    };
}

/// kClients connections, each sending `send` one request after another until `more` (given
/// the count that connection has sent) says stop. Every request's times, in no order.
std::vector<Sample> sendFromClients(const LoopbackService& service, bool secure, const Send& send,
                                    const std::function<bool(int)>& more) {
    std::mutex samplesLock;
    std::vector<Sample> samples;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            const auto client = service.client(secure);
            std::vector<Sample> own;
            for (int sent = 0; more(sent); ++sent) {
                Sample s;
                s.start = Clock::now();
                s.ok = send(*client);
                s.end = Clock::now();
                own.push_back(s);
            }
            const std::lock_guard<std::mutex> lock(samplesLock);
            samples.insert(samples.end(), own.begin(), own.end());
        });
    }
    for (auto& client : clients) client.join();
    return samples;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void countLatencies(benchmark::State& state, const std::vector<double>& latencies) {
    if (latencies.empty()) return;
    state.counters["median_ms"] = percentil(latencies, 0.5);
    state.counters["p99_ms"] = percentil(latencies, 0.99);
    state.counters["max_ms"] = percentil(latencies, 1.0);
}

/// Argument: 0 the plain listener, 1 the TLS listener. Each iteration sends 500 requests from
/// each connection.
void BM_PictureWithAWarmCache(benchmark::State& state) {
    const bool secure = state.range(0) != 0;
    LoopbackService service;
    const auto token = service.tokenOf("1207");
    const Send send = pictureRequest(token);
    if (!send(*service.client(secure))) {
        state.SkipWithError("the first picture request failed");
        return;
    }
    std::vector<double> latencies;
    double seconds = 0.0;
    bool failed = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto samples = sendFromClients(service, secure, send, [](int sent) { return sent < 500; });
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& s : samples) {
            latencies.push_back(millisecondsBetween(s.start, s.end));
            failed = failed || !s.ok;
        }
    }
    if (failed) state.SkipWithError("a picture request failed");
    state.counters["requests"] = static_cast<double>(latencies.size());
    state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
    countLatencies(state, latencies);
}
BENCHMARK(BM_PictureWithAWarmCache)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Argument: 0 picture requests with a confirmed token, 1 preflights. Each iteration asks the
/// service with a token it has not confirmed yet and, once that confirmation has reached the
/// slow page, sends from every connection until the service has answered it.
void BM_WhileATokenIsConfirmed(benchmark::State& state) {
    const bool preflight = state.range(0) != 0;
    LoopbackService service;
    const auto token = service.tokenOf("1207");
    const Send send = preflight ? preflightRequest() : pictureRequest(token);
    if (!pictureRequest(token)(*service.client(false)) || !send(*service.client(false))) {
        state.SkipWithError("the first requests failed");
        return;
    }

    std::vector<double> latencies;
    double inFlightSeconds = 0.0;
    double confirmationSeconds = 0.0;
    std::size_t answeredInFlight = 0;
    bool failed = false;
    int player = 2000;
    for (auto _ : state) {
        service.page().beSlow();
        std::atomic<bool> confirmed{false};
        Clock::time_point answered;
        bool slowFailed = false;
        const auto asked = Clock::now();
        std::thread slow([&, uid = std::to_string(++player)] {
            const auto reply = service.client(false)->Get("/softVersion", service.tokenOf(uid));
            answered = Clock::now();
            slowFailed = !reply || reply->status != 200;
            confirmed.store(true);
        });
        if (!cuevora::test::esperarQue([&] { return service.page().slowArrived() || confirmed.load(); })) failed = true;
        const auto arrived = Clock::now();
        const auto samples = sendFromClients(service, false, send, [&](int) { return !confirmed.load(); });
        slow.join();
        failed = failed || slowFailed;
        confirmationSeconds += std::chrono::duration<double>(answered - asked).count();
        inFlightSeconds += std::chrono::duration<double>(answered - arrived).count();
        for (const auto& s : samples) {
            failed = failed || !s.ok;
            if (s.start < answered) latencies.push_back(millisecondsBetween(s.start, s.end));
            if (s.end <= answered) ++answeredInFlight;
        }
    }
    if (failed) state.SkipWithError("a request failed");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["confirmation_s"] = confirmationSeconds / iterations;
    state.counters["answered_in_flight"] = static_cast<double>(answeredInFlight) / iterations;
    state.counters["requests_per_s"] = static_cast<double>(answeredInFlight) / inFlightSeconds;
    countLatencies(state, latencies);
}
BENCHMARK(BM_WhileATokenIsConfirmed)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
