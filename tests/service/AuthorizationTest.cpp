// The service's token check against an HTTPS confirming page of the web stand-in on 127.0.0.1,
// with tokens signed by a key pair the test makes and a clock the test moves.
#include "foundation/AsymetricDecrypter.h"
#include "online/InstalacionPrueba.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "service/Authorization.h"
#include "service/ServiceRequest.h"
#include "support/Esperas.h"
#include "support/FirmaSitioPrueba.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

// The members of a signed token, all of them text, even the port. The defaults lead to a page that
// confirms; the port is filled in by the fixture because it is known only once the server runs.
struct Token {
    std::string host = "127.0.0.1";
    // The uid in this query is fixed text. A test that changes the uid member still asks for this
    // same page unless it changes the page too.
    std::string page = "/confirm.php?uid=7";
    std::string port;
    std::string uid = "7";
    std::string auth = "k1";
};

std::string tokenJson(const Token& t) {
    return R"({"host":")" + t.host + R"(","page":")" + t.page + R"(","port":")" + t.port + R"(","uid":")" + t.uid +
           R"(","auth":")" + t.auth + R"("})";
}

// A request carrying `value` in its "Authorization" header or, with `inQuery`, as "authSetup".
ServiceRequest carrying(const std::string& value, bool inQuery) {
    ServiceRequest request;
    request.method = "GET";
    request.uri = "/softVersion";
    (inQuery ? request.queryVariables : request.headers).emplace_back(inQuery ? "authsetup" : "Authorization", value);
    return request;
}

// The value is the whole header, so the caller supplies the "Bearer " prefix, or leaves it wrong
// on purpose.
ServiceRequest withHeader(const std::string& value) { return carrying(value, false); }
// The value is the signed text alone, without a prefix.
ServiceRequest withAuthSetup(const std::string& value) { return carrying(value, true); }

RespuestaApiPrueba answer(const std::string& body, int status = 200) {
    RespuestaApiPrueba r;
    r.estado = status;
    r.tipo = "text/plain";
    r.cuerpo = body;
    return r;
}

// Each test gets its own server, authority file and clock, so the request counts start from zero.
class AuthorizationTest : public ::testing::Test {
protected:

    void SetUp() override {
        caFile_ = dir_.write("ca.pem", certificadosPrueba().autoridadPem);
        // The answer is registered under the path alone, while tokens ask for the page with its
        // query "?uid=7".
        server_.responder("/confirm.php", answer("1"));
    }

    // Returns fresh settings on each call, so a test can alter one copy without touching another.
    // The clock captures the fixture, so a check built from them must not outlive it.
    AuthorizationSettings settings() {
        AuthorizationSettings s;
        s.decrypter = std::make_shared<AsymetricDecrypter>(firmaSitio().clavePublicaPem());
        s.webSiteHosts = {"127.0.0.1"};
        s.confirmation.secure = true;
        s.confirmation.caBundle = caFile_.string();
        s.clock = [this] { return now_.load(); };
        return s;
    }

    Token token() {
        Token t;
        t.port = std::to_string(server_.puerto());
        return t;
    }
    // The JSON is signed first and the prefix put in front afterwards, so the prefix is not part
    // of the signed text.
    std::string bearer(const Token& t) { return "Bearer " + firmaSitio().firmar(tokenJson(t)); }
    // Counts each request the server received, whatever the page and whatever it answered, not
    // only those that ended in an authorization.
    std::size_t confirmations() const { return server_.peticiones().size(); }

    TempDir dir_;
    std::filesystem::path caFile_;
    ServidorWebApiPrueba server_;
    // Atomic because checks on other threads read it through the clock. Starting at 1000, a first
    // confirmation expires at 301000.
    std::atomic<std::int64_t> now_{1000};
};

TEST(AuthorizationSettings, TheInstallationNamesTheWebSitesHosts) {
    TempDir dir;
    InstalacionPrueba installation(dir.path() / "installation.json");
    // The test has not yet written installation.json, so these are the values that hold without
    // it.
    const AuthorizationSettings builtIn = installedAuthorizationSettings();
    EXPECT_EQ(builtIn.webSiteHosts, (std::vector<std::string>{"www.cuevora.com", "members.cuevora.com"}));
    EXPECT_TRUE(builtIn.confirmation.secure);
    EXPECT_EQ(builtIn.confirmation.caBundle, WebRequestSettings{}.caBundle);
    ASSERT_TRUE(builtIn.decrypter);
    // The built-in clock counts from some recent point: milliseconds since 1970 would be far above
    // 60000.
    EXPECT_LT(builtIn.clock(), 60000);

    // Blanks and commas both separate the hosts. The leading blank, the double blank and the final
    // comma must not produce empty names. The second call picks up the new text, so the settings
    // are read anew and not kept from the first.
    dir.write("installation.json", R"({"web_site_hosts": " a.example,b.example  c.example,"})");
    EXPECT_EQ(installedAuthorizationSettings().webSiteHosts,
              (std::vector<std::string>{"a.example", "b.example", "c.example"}));
}

TEST_F(AuthorizationTest, AConfirmedTokenIsAuthorizedAndRemembered) {
    Authorization check(settings());
    const Token t = token();
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(t))), 0);

    // The whole target reaches the server, query included, by a single GET.
    const auto requests = server_.peticiones();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].metodo, "GET");
    EXPECT_EQ(requests[0].objetivo, "/confirm.php?uid=7");
    const auto cache = check.authCache();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].uid, "7");
    EXPECT_EQ(cache[0].auth, "k1");
    // The time is counted from the moved clock, not from real time: 1000 + 300000 = 301000.
    EXPECT_EQ(cache[0].expiry, 1000 + 300000);
}

TEST_F(AuthorizationTest, TheAuthSetupVariableCarriesATokenOfAtMost511Characters) {
    Authorization check(settings());
    const std::string signedText = firmaSitio().firmar(tokenJson(token()));
    // The paddings below subtract this size from 512 and 511 in unsigned arithmetic, so a longer
    // text would wrap round to a huge count. The test has to stop here in that case.
    ASSERT_LE(signedText.size(), 511u);
    EXPECT_EQ(check.checkAuthorization(withAuthSetup(signedText)), 0);
    // Padded past 511 characters with blanks the decoder would skip, it is not read at all.
    EXPECT_EQ(check.checkAuthorization(withAuthSetup(signedText + std::string(512 - signedText.size(), ' '))), 1);
    // Exactly 511 characters are still accepted. A token of 400 characters, for instance, gets 111
    // blanks here and 112 in the line above, where the result is 1, the same as for no token.
    EXPECT_EQ(check.checkAuthorization(withAuthSetup(signedText + std::string(511 - signedText.size(), ' '))), 0);
}

// Every failure of the check, each with the token or request that causes it.
TEST_F(AuthorizationTest, EachFailureIsAnsweredWithItsCode) {
    // Only the body "1" with a good status confirms. These pages each miss that in one way: a
    // trailing line feed, another digit, another number, or the right body under status 403.
    server_.responder("/newline", answer("1\n"));
    server_.responder("/zero", answer("0"));
    server_.responder("/quit", answer("999"));
    server_.responder("/refused", answer("1", 403));
    const std::string port = std::to_string(server_.puerto());
    // Takes a token that would be confirmed and applies one change, so each case has a single
    // cause for its code.
    auto with = [&](auto change) {
        Token t = token();
        change(t);
        return t;
    };
    struct Case {
        const char* name;
        ServiceRequest request;
        int code;
    };
    // This text is valid, so a case that carries it and fails does so because of how it is
    // carried.
    const std::string good = firmaSitio().firmar(tokenJson(token()));
    // A header that is present but not a bearer one settles the matter with code 1; the valid
    // token added to the query next is not tried.
    ServiceRequest basicWithSetup = withHeader("Basic dXNlcjpwYXNz");
    basicWithSetup.queryVariables.emplace_back("authSetup", good);
    // The codes follow the stage that fails. 1 means no token was read; 2, that its text could not
    // be opened or a member is missing or not text; 3, that the host is not allowed or the page
    // did not confirm; 1003 and 1004, that the port or the page is malformed. The ports 0 and
    // 65536 lie just outside the range 1 to 65535.
    const std::vector<Case> cases = {
        {"no token at all", ServiceRequest{}, 1},
        {"a Basic header, even with authSetup", basicWithSetup, 1},
        {"the prefix in another case", withHeader("bearer " + good), 1},
        {"an empty bearer", withHeader("Bearer "), 2},
        {"random base64", withHeader("Bearer QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo="), 2},
        {"signed with another key", withHeader("Bearer " + otraFirma().firmar(tokenJson(token()))), 2},
        {"not JSON", withHeader("Bearer " + firmaSitio().firmar("uid=7&auth=k1")), 2},
        {"no auth member",
         withHeader("Bearer " + firmaSitio().firmar(R"({"host":"127.0.0.1","page":"/confirm.php","port":")" + port +
                                              R"(","uid":"7"})")),
         2},
        {"a member that is an object",
         withHeader("Bearer " + firmaSitio().firmar(R"({"host":{"name":"127.0.0.1"},"page":"/confirm.php","port":")" + port +
                                              R"(","uid":"7","auth":"k"})")),
         2},
        {"a bad authSetup", withAuthSetup("%%%"), 2},
        {"a page answering 1 and a line feed", withHeader(bearer(with([](Token& t) { t.page = "/newline"; }))), 3},
        {"a page answering 0", withHeader(bearer(with([](Token& t) { t.page = "/zero"; }))), 3},
        {"a page answering 999", withHeader(bearer(with([](Token& t) { t.page = "/quit"; }))), 3},
        {"a page answering 403", withHeader(bearer(with([](Token& t) { t.page = "/refused"; }))), 3},
        {"a page that does not exist", withHeader(bearer(with([](Token& t) { t.page = "/nothing"; }))), 3},
        {"a host outside the web site", withHeader(bearer(with([](Token& t) { t.host = "localhost"; }))), 3},
        {"a port of letters", withHeader(bearer(with([](Token& t) { t.port = "http"; }))), 1003},
        {"port 0", withHeader(bearer(with([](Token& t) { t.port = "0"; }))), 1003},
        {"port 65536", withHeader(bearer(with([](Token& t) { t.port = "65536"; }))), 1003},
        {"a page without its slash", withHeader(bearer(with([](Token& t) { t.page = "confirm.php"; }))), 1004},
        {"a page with a blank", withHeader(bearer(with([](Token& t) { t.page = "/confirm.php HTTP/1.0"; }))), 1004},
    };
    // One check serves all the cases, so the empty cache afterwards shows that none of the
    // failures was remembered.
    Authorization check(settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check.checkAuthorization(c.request), c.code);
    }
    EXPECT_TRUE(check.authCache().empty());
    // The host outside the web site was never asked; the pages answering were asked once each.
    for (const auto& request : server_.peticiones()) EXPECT_NE(request.objetivo, "/confirm.php?uid=7");
    // The five are /newline, /zero, /quit, /refused and /nothing, which the server receives
    // although it has no such page. The outside host and the malformed ports and pages are turned
    // away without a request.
    EXPECT_EQ(server_.peticiones().size(), 5u);
    // A 999 answer leaves the check working.
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(token()))), 0);
}

TEST_F(AuthorizationTest, ConnectionFailuresAreAnsweredWithTheirStep) {
    // Same host, so the token passes the host check, but the certificate comes from an authority
    // that is not in the bundle.
    ServidorWebApiPrueba untrusted(CertificadoServidor::OTRA_AUTORIDAD);
    // A confirming answer is ready, so the failure can only come from the connection.
    untrusted.responder("/confirm.php", answer("1"));
    // A port nothing listens on: the one of a server that has been stopped.
    int closedPort = 0;
    {
        // The inner block ends the server's life; its port number is copied out while it is still
        // running.
        ServidorWebApiPrueba gone;
        closedPort = gone.puerto();
    }
    Token toUntrusted = token();
    toUntrusted.port = std::to_string(untrusted.puerto());
    Token toClosed = token();
    toClosed.port = std::to_string(closedPort);

    Authorization check(settings());
    // An untrusted certificate and a refused connection give the same code, 1005.
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(toUntrusted))), 1005);
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(toClosed))), 1005);

    AuthorizationSettings noAuthorities = settings();
    // With no authority file to load, the check fails with 1002 although its token names the
    // working server.
    noAuthorities.confirmation.caBundle = (dir_.path() / "missing.pem").string();
    Authorization unusable(std::move(noAuthorities));
    EXPECT_EQ(unusable.checkAuthorization(withHeader(bearer(token()))), 1002);
    EXPECT_TRUE(check.authCache().empty());
    EXPECT_TRUE(unusable.authCache().empty());
    // The main server saw nothing so far: the first two tokens went to other ports, and the third
    // check failed before its request was sent.
    EXPECT_EQ(confirmations(), 0u);
    // The next request tries again and is confirmed.
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(token()))), 0);
}

TEST_F(AuthorizationTest, AConfirmationHoldsFor300000Milliseconds) {
    Authorization check(settings());
    // Signed once and sent each time, so the uid and login key are the same throughout.
    const ServiceRequest request = withHeader(bearer(token()));
    EXPECT_EQ(check.checkAuthorization(request), 0);
    now_ += 1;
    EXPECT_EQ(check.checkAuthorization(request), 0);
    // The last millisecond that counts: 300999 against an expiry of 301000.
    now_ = 1000 + 299999;
    EXPECT_EQ(check.checkAuthorization(request), 0);
    // Three checks, one request. The later successes did not move the expiry, or the check at
    // 301000 below would still be answered from memory.
    EXPECT_EQ(confirmations(), 1u);

    // The expiry moment itself is already outside, so the page is asked again.
    now_ = 1000 + 300000;
    EXPECT_EQ(check.checkAuthorization(request), 0);
    EXPECT_EQ(confirmations(), 2u);
    ASSERT_EQ(check.authCache().size(), 1u);
    // Renewal counts from the new confirmation, 301000 + 300000 = 601000, and replaces the old
    // entry instead of adding a second.
    EXPECT_EQ(check.authCache()[0].expiry, 1000 + 600000);
}

TEST_F(AuthorizationTest, AnotherLoginKeyConfirmsAgainAndReplacesOnlyThatPlayer) {
    Authorization check(settings());
    Token first = token();
    Token other = token();
    other.uid = "8";
    other.auth = "z9";
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(first))), 0);
    // Moving the clock between logins gives each a different expiry, which tells the entries apart
    // below.
    now_ += 10;
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(other))), 0);

    Token relogged = first;
    // The uid is unchanged and only the login key differs, so a remembered login has to match on
    // both to be used.
    relogged.auth = "k2";
    now_ += 10;
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(relogged))), 0);
    EXPECT_EQ(confirmations(), 3u);

    // The old entry of player 7 is gone and the new one stands at the end, behind player 8. Its
    // expiry is 1020 + 300000 = 301020, counted from the second login.
    const auto cache = check.authCache();
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[0].uid, "8");
    EXPECT_EQ(cache[0].auth, "z9");
    EXPECT_EQ(cache[1].uid, "7");
    EXPECT_EQ(cache[1].auth, "k2");
    EXPECT_EQ(cache[1].expiry, 1020 + 300000);
    // The old key is no longer remembered: it needs a confirmation of its own.
    EXPECT_EQ(check.checkAuthorization(withHeader(bearer(first))), 0);
    EXPECT_EQ(confirmations(), 4u);
}

// A confirmation is asked without holding up the other checks: a login already confirmed and
// another player's confirmation are answered while it is under way, and a second request with
// the same token waits for that confirmation instead of asking again.
TEST_F(AuthorizationTest, OtherChecksAreAnsweredWhileATokenIsConfirmed) {
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    RespuestaApiPrueba slow = answer("1");
    // Runs on the server's side and holds back the answer. The wait tests the flag, so a release
    // that comes before the wait is not lost and a spurious wake-up does not let the answer
    // through.
    slow.antes = [&] {
        std::unique_lock<std::mutex> lock(gate);
        opened.wait(lock, [&] { return open; });
    };
    server_.responder("/slow", slow);
    // Calling it again only sets the same flag, so it can be handed to all four threads and also
    // be called by the test.
    auto release = [&] {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
        opened.notify_all();
    };

    Authorization check(settings());
    Token cached = token();
    cached.uid = "8";
    // Confirmed before the page is held, which makes this request number one in the counts below.
    ASSERT_EQ(check.checkAuthorization(withHeader(bearer(cached))), 0);
    Token held = token();
    held.page = "/slow";
    Token other = token();
    other.uid = "9";

    // -1 is none of the check's codes, so a thread that has not finished cannot be mistaken for
    // one that was authorized.
    std::atomic<int> heldCode{-1};
    std::atomic<int> sameCode{-1};
    std::atomic<int> cachedCode{-1};
    std::atomic<int> otherCode{-1};
    HiloAcotado first([&] { heldCode = check.checkAuthorization(withHeader(bearer(held))); }, release);
    // Waits until the server has the held request. Starting the others sooner could let the second
    // request with this token be the one that asks.
    ASSERT_TRUE(esperarQue([&] { return confirmations() == 2; }));
    HiloAcotado same([&] { sameCode = check.checkAuthorization(withHeader(bearer(held))); }, release);
    HiloAcotado fromCache([&] { cachedCode = check.checkAuthorization(withHeader(bearer(cached))); }, release);
    HiloAcotado another([&] { otherCode = check.checkAuthorization(withHeader(bearer(other))); }, release);
    // These two have to finish while the page is still held, so they must be checked before
    // release() is called.
    ASSERT_TRUE(fromCache.termina()) << "a remembered login waited for another player's confirmation";
    ASSERT_TRUE(another.termina()) << "a confirmation waited for another player's";
    EXPECT_EQ(cachedCode.load(), 0);
    EXPECT_EQ(otherCode.load(), 0);
    // The three requests are the early login, the held one and the other player's. The remembered
    // login and the repeated token added none.
    EXPECT_EQ(confirmations(), 3u);
    EXPECT_FALSE(first.terminado());
    EXPECT_FALSE(same.terminado());

    // The held answer goes out only now, and both requests with that token can end.
    release();
    ASSERT_TRUE(first.termina());
    ASSERT_TRUE(same.termina());
    EXPECT_EQ(heldCode.load(), 0);
    EXPECT_EQ(sameCode.load(), 0);
    // Still three: the second request took the result of the first one's confirmation.
    EXPECT_EQ(confirmations(), 3u);
    // One entry each for the uids 7, 8 and 9; the two requests with the same token share theirs.
    EXPECT_EQ(check.authCache().size(), 3u);
}

}  // namespace
