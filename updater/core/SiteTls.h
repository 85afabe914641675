// The TLS settings of every connection to the web site (the manifest and the packages), for
// the updater's own sources.
#pragma once

#include "core/ManifestRequest.h"

#include <Poco/Net/Context.h>

/// A client context that trusts the site's authorities only (the system bundle unless the site
/// names a file), checks the host name, and speaks TLS 1.2 or newer.
Poco::Net::Context::Ptr siteTlsContext(const UpdateSite& site);
