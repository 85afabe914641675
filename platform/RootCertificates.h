// The system's trusted root certificates, where the Windows build enumerated its "ROOT"
// certificate store: the CA bundle that Debian keeps up to date (ca-certificates). The
// certificates are handed out as PEM texts, one each, for a TLS context to add as authorities.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// The system's CA bundle: one PEM file holding every trusted root.
std::filesystem::path systemCaBundlePath();

/// Every certificate block ("-----BEGIN CERTIFICATE-----" to its end line) of the PEM file at
/// `bundle`, in file order; empty when the file cannot be read. Text between blocks is skipped;
/// the blocks are not checked here (a damaged one fails where it is loaded).
std::vector<std::string> rootCertificatesPem(const std::filesystem::path& bundle = systemCaBundlePath());

}  // namespace platform
