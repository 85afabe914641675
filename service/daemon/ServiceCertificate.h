// The TLS listener's certificate. A deployment may place its own certificate and key (PEM, in one
// file) there; when there is none, the service makes the installation's own: a P-256 key and a
// self-signed leaf certificate (no authority) for 127.0.0.1 and localhost, for server
// authentication, readable by its owner only. No key is shipped, so no two installations share
// one. A certificate in place that is an authority is replaced by a new leaf: trusting it to
// quiet a browser would trust a key that can sign for any other site.
#pragma once

#include <filesystem>
#include <stdexcept>

class ServiceCertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Makes the key and certificate at `file` (mode 0600, its folder made when missing) unless the
/// file exists and its certificate is no authority. Throws ServiceCertificateError when it
/// cannot.
void ensureServiceCertificate(const std::filesystem::path& file);
