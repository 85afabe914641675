#include "foundation/WebRequest.h"

#include "foundation/RegistroPrograma.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <cstdlib>
#include <iostream>
#include <istream>
#include <memory>
#include <ostream>

namespace {

constexpr std::size_t kReadPiece = 1023;
constexpr const char* kAgent = "MyBrowser";

std::string environment(const char* lower, const char* upper) {
    if (const char* value = std::getenv(lower); value && *value) return value;
    if (const char* value = std::getenv(upper); value && *value) return value;
    return {};
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// no_proxy: comma-separated host names or domain suffixes ("example.com", ".example.com", "*").
bool bypassesProxy(const std::string& host) {
    if (host == "localhost" || host.compare(0, 4, "127.") == 0 || host == "::1") return true;
    const std::string list = environment("no_proxy", "NO_PROXY");
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        if (entry == "*") return true;
        if (!entry.empty()) {
            if (entry.front() == '.') entry.erase(0, 1);
            if (host == entry || endsWith(host, "." + entry)) return true;
        }
        start = end + 1;
    }
    return false;
}

// The proxy of the environment (https_proxy or http_proxy), as the system's tools use it.
void applyProxy(Poco::Net::HTTPClientSession& session, const std::string& host, bool secure) {
    const std::string proxy = secure ? environment("https_proxy", "HTTPS_PROXY") : environment("http_proxy", "HTTP_PROXY");
    if (proxy.empty() || bypassesProxy(host)) return;
    Poco::URI uri(proxy.find("://") == std::string::npos ? "http://" + proxy : proxy);
    Poco::Net::HTTPClientSession::ProxyConfig config;
    config.host = uri.getHost();
    config.port = uri.getPort();
    const std::string user = uri.getUserInfo();
    if (const std::size_t colon = user.find(':'); colon != std::string::npos) {
        config.username = user.substr(0, colon);
        config.password = user.substr(colon + 1);
    } else {
        config.username = user;
    }
    session.setProxyConfig(config);
}

std::unique_ptr<Poco::Net::HTTPClientSession> openSession(const std::string& host, int port,
                                                          const WebRequestSettings& settings) {
    const auto portNumber = static_cast<Poco::UInt16>(port);
    if (!settings.secure) return std::make_unique<Poco::Net::HTTPClientSession>(host, portNumber);
    // VERIFY_STRICT: POCO skips the host-name check for local host names in its relaxed mode.
    Poco::Net::Context::Ptr context = new Poco::Net::Context(
        Poco::Net::Context::TLS_CLIENT_USE, "", "", settings.caBundle, Poco::Net::Context::VERIFY_STRICT, 9, false);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    return std::make_unique<Poco::Net::HTTPSClientSession>(host, portNumber, context);
}

// Reads the whole body in pieces of at most 1023 bytes; false when it breaks off, runs past
// its announced length or past the limit.
bool readBody(std::istream& in, const Poco::Net::HTTPResponse& response, std::size_t limit,
              std::vector<std::uint8_t>& body) {
    const bool announced = response.hasContentLength();
    if (announced && static_cast<std::uint64_t>(response.getContentLength64()) > limit) return false;
    char piece[kReadPiece];
    for (;;) {
        in.read(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (body.size() + got > limit) return false;
        body.insert(body.end(), piece, piece + got);
    }
    if (in.bad()) return false;
    return !announced || body.size() == static_cast<std::uint64_t>(response.getContentLength64());
}

}  // namespace

bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType) {
    WebRequestSettings settings;
    settings.secure = port == 443;
    return webRequest(host, path, out, body, port, expectedType, settings);
}

bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType,
                const WebRequestSettings& settings) {
    WebRequestStage stage;
    return webRequest(host, path, out, body, port, expectedType, settings, stage);
}

bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType,
                const WebRequestSettings& settings, WebRequestStage& stage) {
    stage = WebRequestStage::Setup;
    if (host.empty() || port <= 0 || port > 65535) {
        anotarDiagnostico("Connection Failed or Syntax error");
        return false;
    }
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    try {
        session = openSession(host, port, settings);
        applyProxy(*session, host, settings.secure);
    } catch (const std::exception&) {
        anotarDiagnostico("Connection Failed or Syntax error");
        return false;
    }
    stage = WebRequestStage::Exchange;
    try {
        session->setTimeout(Poco::Timespan(settings.timeoutSeconds, 0));
        Poco::Net::HTTPRequest request(body.empty() ? Poco::Net::HTTPRequest::HTTP_GET : Poco::Net::HTTPRequest::HTTP_POST,
                                       path.empty() ? "/" : path, Poco::Net::HTTPMessage::HTTP_1_1);
        request.set("User-Agent", kAgent);
        request.set("Accept", "*/*");
        request.set("Cache-Control", "no-cache");
        request.set("Pragma", "no-cache");
        request.setContentType("application/x-www-form-urlencoded");
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        std::ostream& sent = session->sendRequest(request);
        sent.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!sent) return false;

        Poco::Net::HTTPResponse response;
        std::istream& received = session->receiveResponse(response);
        stage = WebRequestStage::Reply;
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) return false;
        if (!response.has("Content-Type")) return false;
        if (!expectedType.empty() && response.getContentType().find(expectedType) == std::string::npos) return false;

        std::vector<std::uint8_t> reply;
        if (!readBody(received, response, settings.maxBodyBytes, reply)) return false;
        out.insert(out.end(), reply.begin(), reply.end());
        stage = WebRequestStage::Done;
        return true;
    } catch (const Poco::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
