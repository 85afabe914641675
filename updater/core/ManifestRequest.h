// The request for the update manifest: the optional test channel, the query that names it, and
// the HTTPS POST to the web site, whose certificate must chain to the configured authorities
// (the system's CA bundle unless the installation names another file), with TLS 1.2 or newer.
#pragma once

#include <string>

struct UpdaterState;

/// Where the manifest (and the packages) come from.
struct UpdateSite {
    /// Host name of the web site.
    std::string host = "www.cuevora.com";
    /// Its HTTPS port.
    int port = 443;
    /// PEM file of the authorities its certificate must chain to; empty for the system bundle.
    std::string caFile;
    /// Limit for connecting and for each send or receive, in seconds.
    int timeoutSeconds = 60;
};

/// The site the installation names ("members_site_host", which may end in ":port", and
/// "members_site_ca_file") over the defaults above.
UpdateSite updateSiteFromInstallation();

/// The path of the manifest request.
inline constexpr const char* MANIFEST_REQUEST_PATH = "/index.php?r=software/updater";

/// The largest manifest accepted, in bytes.
inline constexpr std::size_t MAX_MANIFEST_BYTES = 8u << 20;

/// Sets `state.updateChannel` to the first 511 bytes of "./_test" in the work folder, up to a
/// zero byte, with carriage returns before line feeds dropped; empty without the file.
void readUpdateChannel(UpdaterState& state);

/// "&mode=" + the percent-encoded channel, or the empty text without a channel.
std::string buildModeQuery(const std::string& channel);

/// POSTs the manifest request without a body and puts the answer's body into `out`, whatever
/// the status. True when the status is 200. Throws std::runtime_error: "HTTPS Error: " + the
/// TLS error's name + "\n" + its message, or "Error retrieving data: " + any other error.
bool fetchUpdateManifest(const UpdateSite& site, const std::string& channel, std::string& out);
