// The local service's authorisation check: every request but a CORS preflight carries a token
// the web site signed; the token's page on one of the web site's hosts confirms the player's
// login once, and the same player with the same login key is then trusted for five minutes
// without asking again. A mutex guards the list of confirmed logins and the confirmations in
// flight, never a confirmation itself: while the web server is asked, other requests are
// answered from the list or start confirmations of their own, and a request whose token is
// being confirmed already waits for that answer instead of asking again.
#pragma once

#include "foundation/WebRequest.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AsymetricDecrypter;
struct ServiceRequest;

/// The answers of checkAuthorization (sent as the body of "401 Unauthorized" when not 0).
namespace authcode {
inline constexpr int AUTHORIZED = 0;
inline constexpr int NO_TOKEN = 1;
inline constexpr int UNDECODABLE = 2;
inline constexpr int NOT_CONFIRMED = 3;
/// 1000 + the step of the confirmation exchange that failed (2 to 5).
inline constexpr int EXCHANGE_BASE = 1000;
}  // namespace authcode

/// What the check needs from its surroundings.
struct AuthorizationSettings {
    /// Reads the tokens (the web site's public key); shared, its own mutex serialises it.
    std::shared_ptr<AsymetricDecrypter> decrypter;
    /// The web site's hosts; a token naming any other host is not confirmed.
    std::vector<std::string> webSiteHosts;
    /// How the confirming page is requested: HTTPS verified against a CA bundle.
    WebRequestSettings confirmation;
    /// The service's clock in milliseconds, monotonic (64 bits: no wrap).
    std::function<std::int64_t()> clock;
};

/// The installation's settings over the built-in ones: the built-in public key, the hosts of
/// "web_site_hosts" (names separated by commas or blanks) or the web site's own, HTTPS against
/// the system's CA bundle, and the monotonic clock from the call on.
AuthorizationSettings installedAuthorizationSettings();

/// One confirmed login.
struct AuthCacheEntry {
    std::string uid;
    std::string auth;
    /// Milliseconds on the service's clock after which the login must be confirmed again.
    std::int64_t expiry = 0;
};

class Authorization {
public:
    /// How long a confirmation is trusted, in milliseconds.
    static constexpr std::int64_t CONFIRMATION_LIFETIME_MS = 300000;
    /// The longest "authSetup" query variable read.
    static constexpr std::size_t MAX_AUTH_SETUP = 511;

    explicit Authorization(AuthorizationSettings settings);

    /// 0 when `request` carries a token whose login is confirmed (from the cache or by asking
    /// its page), else the code of the failure (authcode). Never throws for bad input.
    int checkAuthorization(const ServiceRequest& request);

    /// The confirmed logins, in the order they were confirmed.
    std::vector<AuthCacheEntry> authCache() const;

private:
    /// A confirmation being asked: the token's page and login, and its answer once it is there.
    struct Confirmation {
        std::string host, port, page, uid, auth;
        bool answered = false;
        int code = authcode::NOT_CONFIRMED;
    };

    bool isCached(const std::string& uid, const std::string& auth) const;
    int confirm(const Confirmation& confirmation) const;
    void remember(const std::string& uid, const std::string& auth);
    bool isWebSiteHost(const std::string& host) const;

    AuthorizationSettings settings_;
    /// Guards authCache_ and inFlight_; held only while they are read or changed.
    mutable std::mutex mutex_;
    /// Signalled when a confirmation in flight has its answer.
    std::condition_variable answered_;
    std::vector<AuthCacheEntry> authCache_;
    std::vector<std::shared_ptr<Confirmation>> inFlight_;
};

/// Asks `page` on `host`:`port` over the settings' connection whether it confirms the login:
/// 0 when the whole body is "1", 999 when it is "999", 1 for any other reply; 2 when the
/// connection cannot be set up (TLS settings unreadable), 3 when the host or port is unusable,
/// 4 when the page is no request target, 5 when connecting or the exchange fails.
int confirmWithGameServer(const std::string& host, const std::string& port, const std::string& page,
                          const WebRequestSettings& settings);
