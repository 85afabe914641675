#include "daemon/ServiceRoutes.h"

#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "service/Authorization.h"
#include "service/Launches.h"
#include "service/ServiceRequest.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kVersionBuffer = 64;
constexpr const char* kCatalogFolder = "../Data/web/img/shop/products";
constexpr const char* kSelectorFolder = "../Data/web/img/selector";

// A text reply: the status, the CORS headers of the request's origin and a plain-text body.
void startReply(httplib::Response& response, const ServiceRequest& request, const ServiceSite& site, int status) {
    response.status = status;
    for (const auto& [name, value] : buildCorsHeaders(request, site.allowedOrigins)) response.set_header(name, value);
}

void sendReply(httplib::Response& response, const ServiceRequest& request, const ServiceSite& site, int status,
               const std::string& body) {
    startReply(response, request, site, status);
    response.set_content(body, "text/plain");
}

void sendFileNotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("File not found", "text/plain");
}

// A JSON text's characters between its quotes.
std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string urlDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> queryVariablesOf(std::string_view target) {
    std::vector<std::pair<std::string, std::string>> variables;
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return variables;
    std::string_view query = target.substr(question + 1);
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        variables.emplace_back(urlDecoded(pair.substr(0, equals)),
                               equals == std::string_view::npos ? std::string{} : urlDecoded(pair.substr(equals + 1)));
    }
    return variables;
}

ServiceRequest serviceRequestOf(const httplib::Request& request) {
    ServiceRequest out;
    out.method = request.method;
    out.uri = request.path;
    out.headers.assign(request.headers.begin(), request.headers.end());
    // Read from the request as sent: "+" is a blank and "%2B" a plus, in the order given.
    out.queryVariables = queryVariablesOf(request.target);
    return out;
}

std::vector<std::pair<std::string, std::string>> buildCorsHeaders(const ServiceRequest& request,
                                                                  const std::vector<std::string>& allowedOrigins) {
    const auto origin = request.header("origin");
    if (!origin || std::find(allowedOrigins.begin(), allowedOrigins.end(), *origin) == allowedOrigins.end()) return {};
    std::vector<std::pair<std::string, std::string>> headers{{"access-control-allow-origin", *origin},
                                                             {"access-control-allow-headers", "authorization"}};
    if (const auto privateNetwork = request.header("access-control-request-private-network");
        privateNetwork && !privateNetwork->empty())
        headers.emplace_back("access-control-allow-private-network", "true");
    return headers;
}

std::string softVersionBody() {
    const platform::InstallSetting version = platform::readInstallSetting("Version", kVersionBuffer);
    if (version.status == platform::InstallSettingStatus::Found && version.isText)
        return R"({"version": ")" + jsonEscaped(version.bytes) + "\"}";
    const int code = version.status == platform::InstallSettingStatus::TooLarge ? 100 : 1;
    return R"({"error": )" + std::to_string(code) + "}";
}

bool isSafeImageId(const std::string& id) {
    const bool safeCharacters = std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
               c == '-' || c == '.';
    });
    return safeCharacters && id.find("..") == std::string::npos;
}

std::string httpDate(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

ServiceRoutes::ServiceRoutes(Authorization& authorization, Launches& launches, ServiceSite site,
                             std::filesystem::path serviceFolder)
    : authorization_(authorization), launches_(launches), site_(std::move(site)),
      serviceFolder_(std::move(serviceFolder)) {}

void ServiceRoutes::handleServiceRequest(const httplib::Request& httpRequest, httplib::Response& response,
                                         bool secure) {
    const ServiceRequest request = serviceRequestOf(httpRequest);
    if (request.method == "OPTIONS") {
        sendReply(response, request, site_, 200, "");
        return;
    }
    if (const int code = authorization_.checkAuthorization(request); code != authcode::AUTHORIZED) {
        sendReply(response, request, site_, 401, std::to_string(code));
        return;
    }
    if (request.uri == "/softVersion") {
        sendReply(response, request, site_, 200, softVersionBody());
    } else if (request.uri == "/update") {
        // The page gets its answer first; the updater starts once the reply has been written.
        sendReply(response, request, site_, 200, "");
        // The library calls a reply's releaser when the reply is done with, after sending it.
        response.content_provider_resource_releaser_ = [this](bool) { launches_.handleUpdate(); };
    } else if (request.uri == "/play") {
        sendReply(response, request, site_, 200, launches_.handlePlay(request));
    } else if (request.uri == "/getImageCatalog") {
        sendImageFile(request, kCatalogFolder, secure, !httpRequest.ranges.empty(), response);
    } else if (request.uri == "/getImageSelector") {
        sendImageFile(request, kSelectorFolder, secure, !httpRequest.ranges.empty(), response);
    } else {
        sendReply(response, request, site_, 200, "");
    }
}

void ServiceRoutes::sendImageFile(const ServiceRequest& request, const char* folder, bool secure, bool partial,
                                  httplib::Response& response) const {
    const auto id = request.queryVariable("id", MAX_IMAGE_ID);
    if (!id) {
        sendFileNotFound(response);
        return;
    }
    // An id that could leave the folder is refused with an empty answer.
    if (!isSafeImageId(*id)) {
        sendReply(response, request, site_, 400, "");
        return;
    }
    const std::filesystem::path file = platform::resolvePath((serviceFolder_ / folder / (*id + ".png")).string());
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        sendFileNotFound(response);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        response.status = 500;
        response.set_content("fopen(" + file.string() + "): " + std::strerror(errno), "text/plain");
        return;
    }
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%lx.%" PRId64 "\"", static_cast<unsigned long>(status.st_mtime),
                  static_cast<std::int64_t>(status.st_size));
    // The library answers a "Range" request with 206 and its part of the body.
    response.status = partial ? 206 : 200;
    response.set_header("Access-Control-Allow-Origin", std::string(secure ? "https" : "http") + "://" + site_.membersHost);
    response.set_header("Date", httpDate(std::time(nullptr)));
    response.set_header("Last-Modified", httpDate(status.st_mtime));
    response.set_header("Etag", etag);
    response.set_header("Accept-Ranges", "bytes");
    response.set_content(std::move(bytes), "image/png");
}
