// The embedded browser's URL policy. Every document request of every frame waits for its
// judgement, so one navigation is judged against whitelists of 10, 100 and 1,000 rules of each
// kind (start, contain, regex), with a URL that no whitelist rule matches (the longest path:
// every rule is tried). Also the load of a signed whitelist document of 1,000 rules: base64,
// AES, MD5, the RSA signature and the compilation of its regular expressions.
#include <benchmark/benchmark.h>

#include <string>

#include "support/ListaBlancaFirmada.h"
#include "web/UrlPolicy.h"

namespace {

using namespace cuevora::test;

std::string ruleList(int perKind) {
    std::string rules = "[";
    for (int i = 0; i < perKind; ++i) {
        const std::string n = std::to_string(i);
        if (i) rules += ",";
        rules += R"({"type":"allow","url":"https://start)" + n + R"(.example/","treatmentType":"start"},)";
        rules += R"({"type":"allow","url":"/contain)" + n + R"(/path","treatmentType":"contain"},)";
        rules += R"({"type":"allow","url":"^https://regex)" + n + R"(\\.example/(shop|play)/[0-9]+","treatmentType":"regex"})";
    }
    return rules + "]";
}

web::UrlPolicySettings settings() {
    web::UrlPolicySettings s;
    s.localPageHost = "local.cuevora.invalid";
    s.whitelistKey = claveListaBlanca();
    s.publicKeyPem = firmaSitio().clavePublicaPem();
    s.openOutside = [](const std::string&) {};
    return s;
}

void BM_JudgeNavigation(benchmark::State& state) {
    web::UrlPolicy policy(settings());
    if (!policy.loadAuthorizedUrls(listaBlancaFirmada(ruleList(static_cast<int>(state.range(0)))))) {
        state.SkipWithError("whitelist refused");
        return;
    }
    const std::string url = "https://unlisted.example/shop/items/12345?ref=https%3A%2F%2Fwww.cuevora.com%2Fhome";
    const std::string referrer = "https://www.cuevora.com/home";
    for (auto _ : state) benchmark::DoNotOptimize(policy.judgeNavigation(url, referrer, referrer));
    state.counters["rules_per_kind"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_JudgeNavigation)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadWhitelist(benchmark::State& state) {
    web::UrlPolicy policy(settings());
    const std::string document = listaBlancaFirmada(ruleList(static_cast<int>(state.range(0)) / 3 + 1));
    for (auto _ : state) {
        if (!policy.loadAuthorizedUrls(document)) state.SkipWithError("whitelist refused");
    }
    state.counters["document_bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_LoadWhitelist)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
