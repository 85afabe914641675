// The local service's token check with a warm cache, one core: every request deciphers its
// token with the web site's public key, reads its JSON and finds the player's confirmation in
// the cache. Goal: at most 0.2 ms per request, so that the check, which runs one request at a
// time, never limits the HTTP server's ten workers. A plain HTTP page on 127.0.0.1 confirms the
// token once before timing.
//
// Run in the optimised tree: scripts/bench.sh bench_authorization.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/AsymetricDecrypter.h"
#include "service/Authorization.h"
#include "service/ServiceRequest.h"
#include "support/FirmaSitioPrueba.h"

namespace {

void BM_CheckAuthorizationWithAWarmCache(benchmark::State& state) {
    httplib::Server page;
    page.Get("/confirm.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("1", "text/plain");
    });
    const int port = page.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { page.listen_after_bind(); });
    while (!page.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const cuevora::test::FirmaSitioPrueba site;
    AuthorizationSettings settings;
    settings.decrypter = std::make_shared<AsymetricDecrypter>(site.clavePublicaPem());
    settings.webSiteHosts = {"127.0.0.1"};
    settings.clock = [] { return std::int64_t{1000}; };
    Authorization check(std::move(settings));

    ServiceRequest request;
    request.method = "GET";
    request.uri = "/softVersion";
    request.headers.emplace_back(
        "Authorization", "Bearer " + site.firmar(R"({"host":"127.0.0.1","page":"/confirm.php","port":")" +
                                                 std::to_string(port) + R"(","uid":"1207","auth":"6f1c0a9e"})"));
    const int first = check.checkAuthorization(request);
    page.stop();
    serving.join();
    if (first != 0) {
        state.SkipWithError("the token was not confirmed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(check.checkAuthorization(request));
}
BENCHMARK(BM_CheckAuthorizationWithAWarmCache)->Unit(benchmark::kMicrosecond);

}  // namespace
