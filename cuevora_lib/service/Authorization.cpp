/*
 * Answers whether a request's signed token belongs to a login the web site confirms.
 * checkAuthorization decodes the token, looks in the cache, then joins a confirmation already
 * running or registers its own and asks the token's page through confirm and
 * confirmWithGameServer. The mutex is released before the network exchange and taken again to
 * publish the answer. isCached and remember do not lock, so their caller must already hold mutex_.
 */
#include "service/Authorization.h"

#include "foundation/AsymetricDecrypter.h"
#include "foundation/EmbeddedConstants.h"
#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "service/AuthToken.h"
#include "service/ServiceRequest.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The web site's own hosts, when the installation names none.
constexpr const char* kDefaultWebSiteHosts = "www.cuevora.com members.cuevora.com";
constexpr std::size_t kSettingBuffer = 4096;

std::vector<std::string> splitHosts(const std::string& text) {
    std::vector<std::string> hosts;
    std::string current;
    // The appended blank closes the last name, so no extra step is needed after the loop. For "a,
    // b" the empty piece between comma and blank is dropped, giving "a" and "b".
    for (const char c : text + " ") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!current.empty()) hosts.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next name
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    return hosts;
}

std::string textSetting(const char* name) {
    const platform::InstallSetting setting = platform::readInstallSetting(name, kSettingBuffer);
    // A setting that is absent, unreadable or not text reads as empty, which makes
    // installedAuthorizationSettings fall back to the built-in hosts.
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText) return {};
    return setting.bytes;
}

// A port given as decimal text (1..65535); nothing for any other text.
std::optional<int> portNumber(const std::string& text) {
    // The digit and length tests come first so that std::stoi can neither throw nor overflow: at
    // most 99999 reaches it, and a value such as 70000 then fails the range test.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

bool isRequestTarget(const std::string& page) {
    // Blanks and control characters, line breaks included, would end the target early in an HTTP
    // request line. The cast keeps bytes above 0x7f from counting as negative, and so as control
    // characters, where char is signed.
    return !page.empty() && page.front() == '/' &&
           std::none_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool isHostName(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// The token of the request, or nothing when it carries none (AuthorizationStatus 2 when it
// carries one that does not decode).
std::optional<AuthToken> requestToken(const ServiceRequest& request, const std::shared_ptr<AsymetricDecrypter>& decrypter) {
    // A non-empty header decides alone: if it does not start with the bearer prefix the request
    // has no token, and "authSetup" is not consulted. An empty header counts as absent.
    if (const auto header = request.header("authorization"); header && !header->empty())
        return parseBearerToken(*header, decrypter);
    const auto setup = request.queryVariable("authSetup", Authorization::MAX_AUTH_SETUP);
    if (!setup) return std::nullopt;
    return decodeAuthToken(*setup, decrypter);
}

}  // namespace

AuthorizationSettings installedAuthorizationSettings() {
    AuthorizationSettings settings;
    settings.decrypter = std::make_shared<AsymetricDecrypter>(embedded::webSitePublicKeyPem);
    const std::string hosts = textSetting("web_site_hosts");
    settings.webSiteHosts = splitHosts(hosts.empty() ? kDefaultWebSiteHosts : hosts);
    settings.confirmation.secure = true;
    settings.confirmation.maxBodyBytes = 64 * 1024;
    const std::int64_t origin = platform::systemClockMs();
    settings.clock = [origin] { return platform::systemClockMs() - origin; };
    return settings;
}

Authorization::Authorization(AuthorizationSettings settings) : settings_(std::move(settings)) {
    // A decrypter or clock left empty by the caller gets a default here. The host list gets none,
    // so with an empty list every confirmation is refused.
    if (!settings_.decrypter) settings_.decrypter = std::make_shared<AsymetricDecrypter>(embedded::webSitePublicKeyPem);
    if (!settings_.clock) {
        const std::int64_t origin = platform::systemClockMs();
        settings_.clock = [origin] { return platform::systemClockMs() - origin; };
    }
}

int Authorization::checkAuthorization(const ServiceRequest& request) {
    // Decoding needs no lock of this object: the decrypter has its own.
    std::optional<AuthToken> token;
    try {
        token = requestToken(request, settings_.decrypter);
    } catch (const AuthorizationStatus& status) {
        return status.code();
    }
    if (!token) return authcode::NO_TOKEN;

    std::shared_ptr<Confirmation> confirmation;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The cache and the list in flight are searched under one lock. As a finished confirmation
        // moves from one to the other in one locked step, a request cannot miss it in both.
        if (isCached(token->uid, token->auth)) return authcode::AUTHORIZED;
        const auto same = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const auto& c) {
            return c->host == token->host && c->port == token->port && c->page == token->page &&
                   c->uid == token->uid && c->auth == token->auth;
        });
        if (same != inFlight_.end()) {
            // The same login is being confirmed: its answer is this request's answer.
            const std::shared_ptr<Confirmation> pending = *same;
            // The copied pointer keeps the record alive after the asking thread has erased it from
            // inFlight_. The predicate sends the thread back to waiting when the wake-up belonged
            // to another confirmation.
            answered_.wait(lock, [&] { return pending->answered; });
            return pending->code;
        }
        confirmation = std::make_shared<Confirmation>(
            Confirmation{token->host, token->port, token->page, token->uid, token->auth});
        // Registered before the lock is released, so that an identical request arriving during the
        // exchange finds it and waits.
        inFlight_.push_back(confirmation);
    }

    // The web server is asked without the lock: other requests go on meanwhile.
    const int code = confirm(*confirmation);
    {
        // Caching, answering and removal form one step for other threads. Removing the entry
        // before the login is cached, with the lock released between, would let an identical
        // request ask the web server again.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (code == authcode::AUTHORIZED) remember(confirmation->uid, confirmation->auth);
        confirmation->code = code;
        confirmation->answered = true;
        std::erase(inFlight_, confirmation);
    }
    // Waiters for different confirmations share this condition variable, so all are woken and each
    // checks its own record.
    answered_.notify_all();
    return code;
}

bool Authorization::isCached(const std::string& uid, const std::string& auth) const {
    const auto found = std::find_if(authCache_.begin(), authCache_.end(),
                                    [&](const AuthCacheEntry& entry) { return entry.uid == uid; });
    // The entry lapses at the expiry itself: a login confirmed at 1000 has expiry 301000 and is
    // still accepted at 300999, but not at 301000. A new login key for the same player also
    // misses.
    return found != authCache_.end() && settings_.clock() < found->expiry && found->auth == auth;
}

int Authorization::confirm(const Confirmation& confirmation) const {
    // Checked before any connection is opened, so a token naming an unlisted host causes no
    // network traffic.
    if (!isWebSiteHost(confirmation.host)) {
        std::printf("Token confirmation refused: host %s is not one of the web site's\n", confirmation.host.c_str());
        std::fflush(stdout);
        return authcode::NOT_CONFIRMED;
    }
    const int answer = confirmWithGameServer(confirmation.host, confirmation.port, confirmation.page,
                                             settings_.confirmation);
    if (answer == 999) {
        // The web server asks the service to end; the service keeps answering instead, and
        // the request is not confirmed.
        std::printf("Token confirmation of %s answered 999: request not confirmed\n", confirmation.host.c_str());
        std::fflush(stdout);
        return authcode::NOT_CONFIRMED;
    }
    if (answer == 1) return authcode::NOT_CONFIRMED;
    // What remains is a failed step of the exchange; a failed connection, answer 5, becomes 1005.
    if (answer != 0) return authcode::EXCHANGE_BASE + answer;
    return authcode::AUTHORIZED;
}

// Leaves at most one entry per player, which isCached relies on because it looks only at the first
// entry with the uid.
void Authorization::remember(const std::string& uid, const std::string& auth) {
    const std::int64_t now = settings_.clock();
    // The confirmed player's old entry goes, and so do entries that have expired: they can no
    // longer authorise anything, and the list stays as long as the players of five minutes.
    std::erase_if(authCache_, [&](const AuthCacheEntry& entry) { return entry.uid == uid || now >= entry.expiry; });
    authCache_.push_back({uid, auth, now + CONFIRMATION_LIFETIME_MS});
}

bool Authorization::isWebSiteHost(const std::string& host) const {
    // The comparison is exact, capitals included, so a host must be spelled as in the settings.
    return std::find(settings_.webSiteHosts.begin(), settings_.webSiteHosts.end(), host) != settings_.webSiteHosts.end();
}

std::vector<AuthCacheEntry> Authorization::authCache() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return authCache_;
}

int confirmWithGameServer(const std::string& host, const std::string& port, const std::string& page,
                          const WebRequestSettings& settings) {
    const std::optional<int> portValue = portNumber(port);
    if (!isHostName(host) || !portValue) return 3;
    if (!isRequestTarget(page)) return 4;
    std::vector<std::uint8_t> body;
    WebRequestStage stage = WebRequestStage::Setup;
    // The stage left behind by the request, not a return value, decides the result below.
    webRequest(host, page, body, "", *portValue, "", settings, stage);
    switch (stage) {
        case WebRequestStage::Setup: return 2;
        case WebRequestStage::Exchange: return 5;
        case WebRequestStage::Reply: return 1;
        case WebRequestStage::Done: break;
    }
    const std::string text(body.begin(), body.end());
    // The whole body must match; "1" followed by a line break counts as a refusal.
    if (text == "1") return 0;
    if (text == "999") return 999;
    return 1;
}
