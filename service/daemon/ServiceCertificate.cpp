#include "daemon/ServiceCertificate.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <system_error>

namespace {

constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void check(bool ok, const char* step) {
    if (!ok) throw ServiceCertificateError(std::string("cannot make the service's certificate: ") + step);
}

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension");
}

Owned<X509, X509_free> selfSignedCertificate(EVP_PKEY* key) {
    Owned<X509, X509_free> certificate(X509_new());
    check(certificate != nullptr, "certificate");
    X509_set_version(certificate.get(), 2);
    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    serial[0] &= 0x7f;
    Owned<BIGNUM, BN_free> serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    check(serialNumber && BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(certificate.get())), "serial");
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Cuevora service"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_set_pubkey(certificate.get(), key);
    // A leaf: it vouches for the two loopback names only and can sign no other certificate.
    // No key usage is named, so that it still counts as self-signed where it is trusted.
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
    check(X509_sign(certificate.get(), key, EVP_sha256()) > 0, "signature");
    return certificate;
}

// True when the file's first certificate is an authority, which could sign a certificate for
// any other name. A file without a readable certificate is left to the listener's own check.
bool holdsAnAuthority(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return false;
    const Owned<X509, X509_free> certificate(PEM_read_X509(in, nullptr, nullptr, nullptr));
    std::fclose(in);
    return certificate && X509_check_ca(certificate.get()) != 0;
}

// Writes a new key and certificate to `file` through a temporary file beside it (mode 0600),
// so that the file is whole or absent, and an older file is replaced at once.
void writeServiceCertificate(const std::filesystem::path& file) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    const Owned<X509, X509_free> certificate = selfSignedCertificate(key.get());

    const std::filesystem::path temporary = file.string() + ".new";
    std::error_code error;
    std::filesystem::remove(temporary, error);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw ServiceCertificateError("cannot write " + file.string() + ": " + std::generic_category().message(errno));
    ::fchmod(descriptor, 0600);
    std::FILE* out = ::fdopen(descriptor, "w");
    if (!out) {
        ::close(descriptor);
        std::filesystem::remove(temporary, error);
        throw ServiceCertificateError("cannot write " + file.string());
    }
    const bool written = PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                         PEM_write_X509(out, certificate.get()) == 1;
    const bool closed = std::fclose(out) == 0;
    if (written && closed) std::filesystem::rename(temporary, file, error);
    if (!written || !closed || error) {
        std::filesystem::remove(temporary, error);
        throw ServiceCertificateError("cannot write " + file.string());
    }
}

}  // namespace

void ensureServiceCertificate(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        // A certificate made as an authority, as earlier versions of the service made it,
        // gives way to a leaf: whoever trusted it trusted a key that could sign for any site.
        if (!holdsAnAuthority(file)) return;
        std::fprintf(stderr, "cuevora-service: %s is an authority certificate; replacing it\n", file.c_str());
    }
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) throw ServiceCertificateError("cannot make the folder " + file.parent_path().string() + ": " + error.message());
    writeServiceCertificate(file);
}
