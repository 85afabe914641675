// The local service's answer to one HTTP request: CORS preflights pass without a token, every
// other request needs one (Authorization); then the route by path: the installed version, the
// launches, the shop's and the selector's pictures, and an empty 200 for any other path. Text
// replies carry the CORS headers of an allowed origin; picture replies name the members site.
#pragma once

#include "daemon/ServiceSite.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class Authorization;
class Launches;
struct ServiceRequest;

class ServiceRoutes {
public:
    /// The longest picture id read; a longer one is answered as a missing file.
    static constexpr std::size_t MAX_IMAGE_ID = 254;

    /// `serviceFolder` is where the relative content folders ("../Data/web/img/...") start;
    /// `authorization` and `launches` must outlive this object.
    ServiceRoutes(Authorization& authorization, Launches& launches, ServiceSite site,
                  std::filesystem::path serviceFolder);

    /// Answers `request` into `response`; `secure` tells the TLS listener. Never throws for bad
    /// input. A "/update" reply starts the updater once it has been sent.
    void handleServiceRequest(const httplib::Request& request, httplib::Response& response, bool secure);

private:
    void sendImageFile(const ServiceRequest& request, const char* folder, bool secure, bool partial,
                       httplib::Response& response) const;

    Authorization& authorization_;
    Launches& launches_;
    ServiceSite site_;
    std::filesystem::path serviceFolder_;
};

/// The route's view of an HTTP request: method, path, headers and query variables.
ServiceRequest serviceRequestOf(const httplib::Request& request);

/// `text` with "+" as a blank and each "%XX" as its byte (a malformed escape stays as sent).
std::string urlDecoded(std::string_view text);

/// The query variables of a request target ("/path?a=1&b=x+y"), decoded, in their order.
std::vector<std::pair<std::string, std::string>> queryVariablesOf(std::string_view target);

/// The CORS headers of a reply to `request`: none unless its "origin" is one of
/// `allowedOrigins`; then allow-origin, allow-headers and, when the request asks for it,
/// allow-private-network.
std::vector<std::pair<std::string, std::string>> buildCorsHeaders(const ServiceRequest& request,
                                                                  const std::vector<std::string>& allowedOrigins);

/// The body of "/softVersion": {"version": "<Version>"} from the installation's settings, or
/// {"error": 1} when it cannot be read and {"error": 100} when it is 64 bytes or longer.
std::string softVersionBody();

/// True for a picture id of letters, digits, blanks, "_", "-" and "." without "..".
bool isSafeImageId(const std::string& id);

/// `time` as an HTTP date, "Tue, 15 Dec 2026 03:38:22 GMT".
std::string httpDate(std::time_t time);
