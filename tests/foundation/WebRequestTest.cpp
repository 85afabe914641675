#include "foundation/WebRequest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string pattern(std::size_t n) {
    std::string text(n, '\0');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The routes every test server answers.
void addRoutes(httplib::Server& server) {
    server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method + "|" + request.get_header_value("User-Agent") + "|" +
                                 request.get_header_value("Accept") + "|" + request.get_header_value("Content-Type") +
                                 "|" + request.get_header_value("Pragma") + "|" + request.body,
                             "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method + "|" + request.get_header_value("Content-Type") + "|" + request.body,
                             "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pattern(2500), "application/octet-stream");
    });
    server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pattern(300000), "application/octet-stream");
    });
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset < 5000) {
                const std::string piece = pattern(5000).substr(offset, 700);
                sink.write(piece.data(), piece.size());
            } else {
                sink.done();
            }
            return true;
        });
    });
    server.Get("/speech.ogg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("OggS-speech", "audio/ogg; codecs=vorbis");
    });
    server.Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html></html>", "text/html");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/big");
    });
}

// A server on 127.0.0.1 with a free port, listening on its own thread until destroyed.
class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
        addRoutes(*server_);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// A one-shot server that answers any request with the given raw bytes and closes.
class RawServer {
public:
    explicit RawServer(std::string reply) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, reply] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(connection, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            (void)::write(connection, reply.data(), reply.size());
            ::close(connection);
        });
    }
    ~RawServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A self-signed certificate for `commonName`, with its key.
struct Certificate {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
};

Certificate makeCertificate(const std::string& commonName) {
    Certificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.certificate.reset(X509_new());
    X509* x509 = made.certificate.get();
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, made.key.get());
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(x509, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
    for (const auto& [id, value] : {std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                                    std::pair{NID_subject_alt_name, "DNS:" + commonName}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
        X509_add_ext(x509, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(x509, made.key.get(), EVP_sha256());
    return made;
}

std::filesystem::path writePem(const cuevora::test::TempDir& folder, const std::string& name, X509* certificate) {
    const auto path = folder.path() / name;
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, certificate);
    std::fclose(file);
    return path;
}

WebRequestSettings plain() { return WebRequestSettings{}; }

}  // namespace

TEST(WebRequest, GetCarriesTheAgentAcceptAndFormHeaders) {
    LoopbackServer server(std::make_unique<httplib::Server>());
    Bytes out;
    ASSERT_TRUE(webRequest("127.0.0.1", "/echo", out, "", server.port(), "", plain()));
    EXPECT_EQ(text(out), "GET|MyBrowser|*/*|application/x-www-form-urlencoded|no-cache|");
}

TEST(WebRequest, PostSendsTheFormBodyAndAppendsTheReply) {
    LoopbackServer server(std::make_unique<httplib::Server>());
    Bytes out = {'>', ' '};
    ASSERT_TRUE(webRequest("127.0.0.1", "/echo", out, "nick=Bola%208&lang=es", server.port(), "text/plain", plain()));
    EXPECT_EQ(text(out), "> POST|application/x-www-form-urlencoded|nick=Bola%208&lang=es");
}

TEST(WebRequest, BodiesLongerThanOneReadPieceArriveWhole) {
    LoopbackServer server(std::make_unique<httplib::Server>());
    for (const auto& [path, size] : {std::pair{"/big", 2500}, std::pair{"/huge", 300000}, std::pair{"/chunked", 5000}}) {
        Bytes out;
        ASSERT_TRUE(webRequest("127.0.0.1", path, out, "", server.port(), "application/octet-stream", plain())) << path;
        EXPECT_EQ(text(out), pattern(static_cast<std::size_t>(size))) << path;
    }
}

TEST(WebRequest, RefusesOtherStatusesAndContentTypesLeavingTheOutputAlone) {
    LoopbackServer server(std::make_unique<httplib::Server>());
    const struct {
        const char* path;
        const char* type;
        bool ok;
    } cases[] = {
        {"/speech.ogg", "audio/ogg", true},  {"/speech.ogg", "", true},          {"/page", "audio/ogg", false},
        {"/missing", "", false},             {"/moved", "", false},              {"/nowhere", "", false},
        {"/big", "text/plain", false},
    };
    for (const auto& c : cases) {
        Bytes out = {'k', 'e', 'p', 't'};
        EXPECT_EQ(webRequest("127.0.0.1", c.path, out, "", server.port(), c.type, plain()), c.ok) << c.path;
        if (!c.ok) EXPECT_EQ(text(out), "kept") << c.path;
        else EXPECT_EQ(text(out), "keptOggS-speech") << c.path;
    }
    RawServer untyped("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nno type");
    Bytes out;
    EXPECT_FALSE(webRequest("127.0.0.1", "/", out, "", untyped.port(), "", plain()));
    EXPECT_TRUE(out.empty());
}

TEST(WebRequest, RefusesBodiesPastTheLimitOrCutShort) {
    LoopbackServer server(std::make_unique<httplib::Server>());
    WebRequestSettings small;
    small.maxBodyBytes = 2499;
    Bytes out;
    EXPECT_FALSE(webRequest("127.0.0.1", "/big", out, "", server.port(), "", small));
    EXPECT_FALSE(webRequest("127.0.0.1", "/chunked", out, "", server.port(), "", small));
    small.maxBodyBytes = 2500;
    EXPECT_TRUE(webRequest("127.0.0.1", "/big", out, "", server.port(), "", small));
    EXPECT_EQ(out.size(), 2500u);

    RawServer cut("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5000\r\n\r\n" + pattern(100));
    Bytes partial;
    EXPECT_FALSE(webRequest("127.0.0.1", "/", partial, "", cut.port(), "", plain()));
    EXPECT_TRUE(partial.empty());
}

TEST(WebRequest, FailsWithoutAServer) {
    int closedPort = 0;
    {
        RawServer gone("");
        closedPort = gone.port();
    }
    Bytes out;
    EXPECT_FALSE(webRequest("127.0.0.1", "/", out, "", closedPort, "", plain()));
    EXPECT_FALSE(webRequest("", "/", out, "", 80, "", plain()));
    EXPECT_FALSE(webRequest("127.0.0.1", "/", out, "", 70000, "", plain()));
    EXPECT_TRUE(out.empty());
}

TEST(WebRequest, HttpsVerifiesTheServerAgainstTheTrustedAuthorities) {
    cuevora::test::TempDir folder;
    const Certificate right = makeCertificate("127.0.0.1");
    const Certificate wrongName = makeCertificate("elsewhere.invalid");
    const auto trusted = writePem(folder, "trusted.pem", right.certificate.get());
    const auto otherName = writePem(folder, "other.pem", wrongName.certificate.get());

    LoopbackServer server(std::make_unique<httplib::SSLServer>(right.certificate.get(), right.key.get()));
    LoopbackServer misnamed(std::make_unique<httplib::SSLServer>(wrongName.certificate.get(), wrongName.key.get()));

    WebRequestSettings secure;
    secure.secure = true;
    secure.caBundle = trusted.string();
    Bytes out;
    ASSERT_TRUE(webRequest("127.0.0.1", "/big", out, "", server.port(), "application/octet-stream", secure));
    EXPECT_EQ(text(out), pattern(2500));

    out.clear();
    WebRequestSettings system;
    system.secure = true;  // the system's authorities do not know the test's certificate
    EXPECT_FALSE(webRequest("127.0.0.1", "/big", out, "", server.port(), "", system));
    WebRequestSettings nameMismatch = secure;
    nameMismatch.caBundle = otherName.string();
    EXPECT_FALSE(webRequest("127.0.0.1", "/big", out, "", misnamed.port(), "", nameMismatch));
    EXPECT_FALSE(webRequest("127.0.0.1", "/big", out, "", server.port(), "", plain()));  // HTTP to an HTTPS server
    EXPECT_TRUE(out.empty());
}

TEST(WebRequest, TellsHowFarTheRequestGot) {
    cuevora::test::TempDir folder;
    const Certificate right = makeCertificate("127.0.0.1");
    const auto trusted = writePem(folder, "trusted.pem", right.certificate.get());
    LoopbackServer server(std::make_unique<httplib::Server>());
    LoopbackServer secureServer(std::make_unique<httplib::SSLServer>(right.certificate.get(), right.key.get()));
    int closedPort = 0;
    {
        RawServer gone("");
        closedPort = gone.port();
    }
    WebRequestSettings secure;
    secure.secure = true;
    secure.caBundle = trusted.string();
    WebRequestSettings noAuthorities = secure;
    noAuthorities.caBundle = (folder.path() / "missing.pem").string();
    WebRequestSettings system;
    system.secure = true;

    const struct {
        const char* name;
        const char* host;
        const char* path;
        int port;
        WebRequestSettings settings;
        WebRequestStage stage;
    } cases[] = {
        {"a whole reply", "127.0.0.1", "/big", server.port(), plain(), WebRequestStage::Done},
        {"a whole reply over HTTPS", "127.0.0.1", "/big", secureServer.port(), secure, WebRequestStage::Done},
        {"no host", "", "/big", server.port(), plain(), WebRequestStage::Setup},
        {"port 0", "127.0.0.1", "/big", 0, plain(), WebRequestStage::Setup},
        {"an unreadable CA bundle", "127.0.0.1", "/big", secureServer.port(), noAuthorities, WebRequestStage::Setup},
        {"no server", "127.0.0.1", "/big", closedPort, plain(), WebRequestStage::Exchange},
        {"an untrusted certificate", "127.0.0.1", "/big", secureServer.port(), system, WebRequestStage::Exchange},
        {"a 404 reply", "127.0.0.1", "/missing", server.port(), plain(), WebRequestStage::Reply},
    };
    for (const auto& c : cases) {
        Bytes out;
        WebRequestStage stage = WebRequestStage::Done;
        EXPECT_EQ(webRequest(c.host, c.path, out, "", c.port, "", c.settings, stage), c.stage == WebRequestStage::Done)
            << c.name;
        EXPECT_EQ(stage, c.stage) << c.name;
    }
}
