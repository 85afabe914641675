// Certificates for the TLS servers the tests start on 127.0.0.1: two certificate authorities and
// server certificates signed by them, made with OpenSSL when a test program first asks for them
// and kept in memory only (no key is ever written to the checkout). Elliptic-curve keys (P-256)
// keep start-up fast.
#pragma once

#include <string>

namespace cuevora::test {

/// A certificate and its private key, PEM.
struct ParCertificado {
    std::string certificadoPem;
    std::string clavePem;
};

struct CertificadosPrueba {
    /// The authority the clients under test trust.
    std::string autoridadPem;
    /// A second authority that no client trusts.
    std::string otraAutoridadPem;
    /// Signed by the trusted authority, for "localhost" and 127.0.0.1.
    ParCertificado servidor;
    /// Signed by the second authority, for "localhost" and 127.0.0.1.
    ParCertificado servidorOtraAutoridad;
    /// Signed by the trusted authority, for another name ("otro.invalid") only.
    ParCertificado servidorOtroNombre;
};

/// The test program's certificates, made on the first call (thread-safe); throws
/// std::runtime_error when OpenSSL fails.
const CertificadosPrueba& certificadosPrueba();

}  // namespace cuevora::test
