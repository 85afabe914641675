// The pages the embedded browser gets from the installation instead of the web: documents of the
// docs folder (the update page, the load-error page, help), the selector and product pictures
// that the site's pages embed, and "/loadAllowedUrls", which hands a signed whitelist to the URL
// policy. They live under the local page host, which no network resolves; the client answers its
// requests itself. Also here: the page shown when a load fails, and the MIME types of the files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace web {

/// The parts of a URL that the local page host reads.
struct UrlParts {
    std::string scheme;
    /// Lower-cased, without user information or port.
    std::string host;
    /// As written, "/" when there is none.
    std::string path;
    /// After "?" up to "#", without either.
    std::string query;
};

/// Splits `url` ("scheme://host/path?query#fragment"); nothing when it has no "://".
std::optional<UrlParts> CefParseURL(std::string_view url);

/// The MIME type of a file extension without its dot (any letter case); "" when unknown.
std::string CefGetMimeType(std::string_view extension);

/// A local page's answer: status 200 with this type and body.
struct LocalResponse {
    std::string mimeType;
    std::string body;
};

class LocalPageHost {
public:
    /// Hands a whitelist document to the URL policy.
    using WhitelistSink = std::function<void(const std::string& document)>;

    /// Serves `host` from the installation at `installationFolder` (the program's working
    /// folder; the data lie in its "../Data/web/").
    LocalPageHost(std::string host, std::filesystem::path installationFolder, WhitelistSink loadAuthorizedUrls);

    /// Whether `url` is on the local page host (any scheme).
    bool isLocal(std::string_view url) const;

    /// The answer to a request for `url`; nothing when it is not on the local page host, or no
    /// file answers it (then the load fails). Any thread.
    std::optional<LocalResponse> GetResourceHandler(std::string_view url) const;

    /// The URL of the error page for a failed load of `failedUrl` in a frame showing `frameUrl`;
    /// nothing when no error page follows: an aborted load (-3), an unknown scheme (-302) while
    /// the frame is on a "spotify:" address, or a failure of the error page itself.
    std::optional<std::string> OnLoadError(int errorCode, const std::string& failedUrl, const std::string& frameUrl) const;

    const std::string& host() const { return host_; }

private:
    std::optional<LocalResponse> image(const std::filesystem::path& folder, const std::string& query) const;
    std::optional<LocalResponse> document(const std::string& path) const;
    std::optional<LocalResponse> whitelist(const std::string& query) const;

    std::string host_;
    std::filesystem::path docs_, selectorImages_, productImages_;
    WhitelistSink loadAuthorizedUrls_;
};

/// CEF's number for a network error text of the browser ("net::ERR_ABORTED" is -3,
/// "net::ERR_UNKNOWN_URL_SCHEME" is -302); -2 (a failure) for a text it does not know.
int netErrorCode(std::string_view errorText);

}  // namespace web
