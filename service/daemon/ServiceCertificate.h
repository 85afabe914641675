// The TLS listener's certificate. A deployment may place its own certificate and key (PEM, in one
// file) there; when there is none, the service makes the installation's own: a P-256 key and a
// self-signed certificate for 127.0.0.1 and localhost, readable by its owner only. No key is
// shipped, so no two installations share one.
#pragma once

#include <filesystem>
#include <stdexcept>

class ServiceCertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Makes the key and certificate at `file` (mode 0600, its folder made when missing) unless the
/// file exists. Throws ServiceCertificateError when it cannot.
void ensureServiceCertificate(const std::filesystem::path& file);
