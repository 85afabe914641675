// Who the local service answers: the web site's origins that may read its replies (CORS) and the
// members site that its image replies name. Both are deployment values of the installation.
#pragma once

#include <string>
#include <vector>

struct ServiceSite {
    /// The origins a browser may read replies from, exactly as it sends them ("https://host").
    std::vector<std::string> allowedOrigins;
    /// The members site's host (with ":port" when it is not the scheme's own).
    std::string membersHost;
};

/// The installation's site: "members_site_host" and "members_ui_site_host" of its settings (or
/// the web site's own hosts), each with "http://" and "https://" as allowed origins.
ServiceSite installedServiceSite();

/// The four origins of the members site and the members UI site.
ServiceSite serviceSite(const std::string& membersHost, const std::string& membersUiHost);
