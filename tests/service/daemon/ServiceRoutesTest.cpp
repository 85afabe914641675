// The service's routes over real sockets: the two listeners of a service in the test's process on
// free ports of 127.0.0.1, asked with the library's client, curl and raw sockets.
#include "daemon/ServiceRoutes.h"
#include "service/daemon/ServicioPrueba.h"
#include "support/Esperas.h"
#include "support/LanzadorFalso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <sstream>
#include <mutex>
#include <regex>

using namespace cuevora::test;

namespace {

// What curl printed for a request (headers with -i, then the body).
std::string curl(const std::string& arguments) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("curl -s -i --max-time 60 " + arguments).c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

// A TCP connection to 127.0.0.1:`port` with a receive limit, for requests no client would send.
class Conexion {
public:
    explicit Conexion(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval limit{30, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        conectada_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Conexion() { ::close(socket_); }
    bool conectada() const { return conectada_; }
    /// The connection's own port on 127.0.0.1.
    int puertoLocal() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }
    void enviar(const std::string& bytes) { (void)::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// Everything until the peer closes (or the limit passes).
    std::string recibirHastaCierre() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(socket_, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    int socket_;
    bool conectada_ = false;
};

// Listening sockets of /proc/net/tcp on `port`, as "address:port" in the file's hexadecimal.
std::vector<std::string> escuchasEnPuerto(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    std::vector<std::string> found;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.substr(local.find(':') + 1) == wanted) found.push_back(local);
    }
    return found;
}

// The port of a socket's own or its peer's IPv4 address, or -1.
int puertoDe(int socket, bool propio) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int done = propio ? ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size)
                            : ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return done == 0 && address.sin_family == AF_INET ? ntohs(address.sin_port) : -1;
}

// The socket of this process on local port `local` whose peer is on port `remoto`, or -1. The
// service runs in the test's process, so the connections it accepted are among its files.
int socketConectado(int local, int remoto) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        if (puertoDe(fd, true) == local && puertoDe(fd, false) == remoto) return fd;
    }
    return -1;
}

class ServiceRoutesTest : public ::testing::Test {
protected:
    LanzadorFalso launcher_;
    ServicioPrueba service_{launcher_};
};

TEST_F(ServiceRoutesTest, BothListenersAreBoundOnLoopbackOnly) {
    for (const int port : {service_.listeners().httpPort(), service_.listeners().httpsPort()}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "0100007F:%04X", port);
        EXPECT_THAT(escuchasEnPuerto(port), ::testing::ElementsAre(std::string(expected))) << port;
    }
}

TEST_F(ServiceRoutesTest, APreflightFromAnAllowedOriginNeedsNoTokenAndOthersGetNoCorsHeaders) {
    const std::string url = "http://127.0.0.1:" + std::to_string(service_.listeners().httpPort()) + "/play";
    const std::string allowed =
        curl("-X OPTIONS -H 'Origin: https://ui.example' -H 'access-control-request-private-network: true' " + url);
    EXPECT_THAT(allowed, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(allowed, ::testing::HasSubstr("access-control-allow-origin: https://ui.example\r\n"));
    EXPECT_THAT(allowed, ::testing::HasSubstr("access-control-allow-headers: authorization\r\n"));
    EXPECT_THAT(allowed, ::testing::HasSubstr("access-control-allow-private-network: true\r\n"));
    EXPECT_THAT(allowed, ::testing::HasSubstr("Content-Type: text/plain\r\n"));
    EXPECT_THAT(allowed, ::testing::HasSubstr("Content-Length: 0\r\n"));
    EXPECT_THAT(allowed, ::testing::EndsWith("\r\n\r\n"));

    const std::string withoutNetwork = curl("-X OPTIONS -H 'Origin: http://members.example' " + url);
    EXPECT_THAT(withoutNetwork, ::testing::HasSubstr("access-control-allow-origin: http://members.example\r\n"));
    EXPECT_THAT(withoutNetwork, ::testing::Not(::testing::HasSubstr("private-network")));

    for (const std::string origin : {"-H 'Origin: https://evil.example'", "-H 'Origin: https://members.example.evil'", ""}) {
        const std::string other = curl("-X OPTIONS " + origin + " " + url);
        EXPECT_THAT(other, ::testing::StartsWith("HTTP/1.1 200 OK\r\n")) << origin;
        EXPECT_THAT(other, ::testing::Not(::testing::HasSubstr("access-control"))) << origin;
        // An authorised request from such an origin is answered, without CORS headers too.
        auto reply = service_.cliente().Get("/other", {{"Authorization", "Bearer " + service_.token()}, {"Origin", "https://evil.example"}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_FALSE(reply->has_header("access-control-allow-origin"));
    }
}

TEST_F(ServiceRoutesTest, WithoutATokenNothingIsDoneAndAnUnknownPathIsAnEmptyOk) {
    auto client = service_.cliente();
    for (const char* path : {"/update", "/play", "/softVersion", "/getImageCatalog?id=abc"}) {
        auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 401) << path;
        EXPECT_EQ(reply->body, "1") << path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain");
    }
    auto undecodable = client.Get("/update", {{"Authorization", "Bearer AAAA"}});
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->status, 401);
    EXPECT_EQ(undecodable->body, "2");
    EXPECT_TRUE(launcher_.pedidos().empty());

    // The token may also come as the query variable "authSetup" (any case, URL-encoded).
    auto unknown = client.Get("/nothing/here?AUTHSETUP=" + codificarConsulta(service_.token()));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 200);
    EXPECT_EQ(unknown->body, "");
    EXPECT_EQ(service_.web().peticiones().size(), 1u);
}

TEST_F(ServiceRoutesTest, SoftVersionReportsTheInstalledVersionOrItsErrorCode) {
    const struct {
        const char* settings;
        const char* body;
    } cases[] = {
        {R"({"Version": "1.10.0"})", R"({"version": "1.10.0"})"},
        {R"({"Version": "2.0 \"beta\""})", R"({"version": "2.0 \"beta\""})"},
        {R"({"other": 1})", R"({"error": 1})"},
        {R"({"Version": "123456789012345678901234567890123456789012345678901234567890123"})",
         R"({"version": "123456789012345678901234567890123456789012345678901234567890123"})"},
        {R"({"Version": "1234567890123456789012345678901234567890123456789012345678901234"})", R"({"error": 100})"},
        {"not json", R"({"error": 1})"},
    };
    auto client = service_.cliente();
    for (const auto& c : cases) {
        service_.instalacion().ajustes(c.settings);
        auto reply = client.Get("/softVersion", service_.conToken());
        ASSERT_TRUE(reply) << c.settings;
        EXPECT_EQ(reply->status, 200) << c.settings;
        EXPECT_EQ(reply->body, c.body) << c.settings;
    }
}

// A launcher that records whether the client had its "/update" reply when the updater started.
class LanzadorTrasRespuesta : public UserSessionLauncher {
public:
    bool launch(const std::string& program, const std::vector<std::string>&, const std::string&) override {
        const bool replied = esperarQue([this] { return respondido.load(); });
        std::lock_guard<std::mutex> lock(cerrojo_);
        arranques_.emplace_back(program, replied);
        return true;
    }
    std::vector<std::pair<std::string, bool>> arranques() const {
        std::lock_guard<std::mutex> lock(cerrojo_);
        return arranques_;
    }
    std::atomic<bool> respondido{false};

private:
    mutable std::mutex cerrojo_;
    std::vector<std::pair<std::string, bool>> arranques_;
};

TEST(ServiceLaunchRoutes, UpdateAnswersBeforeTheUpdaterStartsAndPlayReachesItsHandler) {
    LanzadorTrasRespuesta launcher;
    ServicioPrueba service(launcher);
    auto client = service.cliente();
    auto reply = client.Get("/update", service.conToken());
    launcher.respondido = true;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "");
    ASSERT_TRUE(esperarQue([&] { return !launcher.arranques().empty(); }));
    const auto started = launcher.arranques();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, service.instalacion().rutas().updater);
    EXPECT_TRUE(started[0].second) << "the updater started before the reply was sent";

    auto noSetup = client.Get("/play", service.conToken());
    ASSERT_TRUE(noSetup);
    EXPECT_EQ(noSetup->body, "Err11");

    // A signed ticket in "setup" (base64 with "+" and "/", so URL-encoded) starts the client.
    const std::string ticket = firmaSitio().firmar(
        R"({"playerId":"12","matchId":88,"userType":"1","pass":"p w","server":{"ip":"game.example","port":"5051"}})");
    auto played = client.Get("/play?setup=" + codificarConsulta(ticket), service.conToken());
    ASSERT_TRUE(played);
    EXPECT_EQ(played->status, 200);
    EXPECT_EQ(played->body, "");
    EXPECT_EQ(launcher.arranques().size(), 2u);
    EXPECT_EQ(launcher.arranques().back().first, service.instalacion().rutas().onlineClient);
}

TEST_F(ServiceRoutesTest, PicturesAreSentWithTheFileHeadersOfTheirListener) {
    const std::string bytes = "\x89PNG-picture-bytes";
    const auto catalogue = service_.instalacion().imagen("shop/products", "abc.png", bytes);
    service_.instalacion().imagen("selector", "abc.png", "selector");
    service_.instalacion().imagen("selector", "a b.png", "blank");
    struct stat status {};
    ASSERT_EQ(::stat(catalogue.c_str(), &status), 0);
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%lx.%" PRId64 "\"", static_cast<unsigned long>(status.st_mtime),
                  static_cast<std::int64_t>(status.st_size));
    const std::regex date(R"([A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT)");

    auto plain = service_.cliente();
    auto secure = service_.clienteSeguro();
    using Get = std::function<httplib::Result(const std::string&, const httplib::Headers&)>;
    const struct {
        Get get;
        const char* scheme;
    } listeners[] = {{[&](const std::string& p, const httplib::Headers& h) { return plain.Get(p, h); }, "http"},
                     {[&](const std::string& p, const httplib::Headers& h) { return secure->Get(p, h); }, "https"}};
    for (const auto& l : listeners) {
        auto reply = l.get("/getImageCatalog?id=abc", service_.conToken());
        ASSERT_TRUE(reply) << l.scheme << " " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, bytes);
        EXPECT_EQ(reply->get_header_value("Access-Control-Allow-Origin"), std::string(l.scheme) + "://members.example");
        EXPECT_TRUE(std::regex_match(reply->get_header_value("Date"), date)) << reply->get_header_value("Date");
        EXPECT_EQ(reply->get_header_value("Last-Modified"), httpDate(status.st_mtime));
        EXPECT_EQ(reply->get_header_value("Etag"), etag);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(bytes.size()));
        EXPECT_EQ(reply->get_header_value("Accept-Ranges"), "bytes");
    }

    auto selector = plain.Get("/getImageSelector?ID=abc", service_.conToken());
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->body, "selector");
    auto asSent = service_.cliente();
    asSent.set_url_encode(false);  // the client would send "+" as "%2B"
    auto blank = asSent.Get("/getImageSelector?id=a+b", service_.conToken());
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->body, "blank");

    auto head = plain.Head("/getImageCatalog?id=abc", service_.conToken());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(bytes.size()));

    auto headers = service_.conToken();
    headers.emplace("Range", "bytes=2-5");
    auto part = plain.Get("/getImageCatalog?id=abc", headers);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, bytes.substr(2, 4));
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-5/" + std::to_string(bytes.size()));
    EXPECT_EQ(part->get_header_value("Etag"), etag);
}

TEST_F(ServiceRoutesTest, MissingPicturesAre404AndIdsThatCouldLeaveTheFolderAre400) {
    service_.instalacion().imagen("shop/products", "abc.png", "png");
    std::filesystem::create_directories(service_.instalacion().raiz() / "Data/web/img/shop/products/folder.png");
    service_.instalacion().imagen("shop", "outside.png", "outside");
    auto client = service_.cliente();
    const struct {
        std::string query;
        int status;
        std::string body;
    } cases[] = {
        {"?id=missing", 404, "File not found"},
        {"?id=folder", 404, "File not found"},
        {"", 404, "File not found"},
        {"?id=" + std::string(255, 'a'), 404, "File not found"},
        {"?id=" + std::string(254, 'a'), 404, "File not found"},
        {"?id=a/b", 400, ""},
        {"?id=..%2Foutside", 400, ""},
        {"?id=%2E%2E", 400, ""},
        {"?id=a..b", 400, ""},
        {"?id=a%5Cb", 400, ""},
        {"?id=abc%00", 400, ""},
        {"?id=abc%0D%0AX:%20y", 400, ""},
        {"?id=%C3%A9", 400, ""},
    };
    for (const auto& c : cases) {
        auto reply = client.Get("/getImageCatalog" + c.query, service_.conToken());
        ASSERT_TRUE(reply) << c.query;
        EXPECT_EQ(reply->status, c.status) << c.query;
        EXPECT_EQ(reply->body, c.body) << c.query;
    }
}

TEST_F(ServiceRoutesTest, BrokenOversizedAndSlowRequestsLeaveTheOtherWorkersAnswering) {
    const int port = service_.listeners().httpPort();
    // A client that sends half a request and waits holds one worker only.
    std::vector<std::unique_ptr<Conexion>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<Conexion>(port));
        ASSERT_TRUE(slow.back()->conectada());
        slow.back()->enviar("GET /softVersion HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    const std::string requests[] = {
        "NONSENSE\r\n\r\n",
        "GET /x HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(20000, 'x') + "\r\n\r\n",
        "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n",
        std::string("GET /x HTTP/1.1\r\nHost: a\r\nBad\0Header: 1\r\n\r\n", 40),
    };
    for (const std::string& request : requests) {
        Conexion broken(port);
        ASSERT_TRUE(broken.conectada());
        broken.enviar(request);
        const std::string reply = broken.recibirHastaCierre();
        EXPECT_THAT(reply, ::testing::AnyOf(::testing::StartsWith("HTTP/1.1 4"), ::testing::IsEmpty())) << reply;
    }
    auto reply = service_.cliente().Get("/softVersion", service_.conToken());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"version": "1.10.0"})");
}

// A reply is written as a header block and a body; were Nagle's algorithm on, the body would
// wait for the client's delayed acknowledgement of the header.
TEST_F(ServiceRoutesTest, AcceptedConnectionsSendWithoutDelay) {
    for (const int port : {service_.listeners().httpPort(), service_.listeners().httpsPort()}) {
        Conexion client(port);
        ASSERT_TRUE(client.conectada());
        int accepted = -1;
        ASSERT_TRUE(esperarQue([&] { return (accepted = socketConectado(port, client.puertoLocal())) >= 0; })) << port;
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        ASSERT_EQ(::getsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
        EXPECT_NE(noDelay, 0) << port;
    }
}

TEST(ServiceStop, StoppingLetsTheRequestsInFlightFinish) {
    LanzadorFalso launcher;
    ServicioPrueba service(launcher);
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    RespuestaApiPrueba slowConfirmation = ServicioPrueba::confirmado();
    slowConfirmation.antes = [&] {
        std::unique_lock<std::mutex> guard(lock);
        held = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(30), [&] { return released; });
    };
    service.web().responder("/confirm.php", slowConfirmation);
    auto release = [&] {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    };

    httplib::Result reply{nullptr, httplib::Error::Unknown};
    HiloAcotado request([&] { reply = service.cliente().Get("/whatever", service.conToken()); }, release);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return held; }));
    }
    HiloAcotado stop([&] { service.listeners().stop(); }, release);
    EXPECT_FALSE(stop.termina(std::chrono::milliseconds(300))) << "the stop did not wait for the request";
    release();
    ASSERT_TRUE(request.termina(std::chrono::seconds(30)));
    ASSERT_TRUE(stop.termina(std::chrono::seconds(30)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(Conexion(service.listeners().httpPort()).conectada(), false);
}

}  // namespace

namespace {

TEST(ServiceQuery, VariablesAreDecodedWithPlusAsABlankInTheirOrder) {
    using Variables = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* target;
        Variables variables;
    } cases[] = {
        {"/play", {}},
        {"/play?", {}},
        {"/x?id=a+b&ID=c%2Bd", {{"id", "a b"}, {"ID", "c+d"}}},
        {"/x?a&&b=&c=%41%4a%4A#frag", {{"a", ""}, {"b", ""}, {"c", "AJJ"}}},
        {"/x?bad=%4&worse=%zz1%", {{"bad", "%4"}, {"worse", "%zz1%"}}},
        {"/x?nul=a%00b", {{"nul", std::string("a\0b", 3)}}},
    };
    for (const auto& c : cases) EXPECT_EQ(queryVariablesOf(c.target), c.variables) << c.target;
}

}  // namespace
