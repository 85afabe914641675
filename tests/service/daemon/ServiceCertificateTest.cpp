// The service's own certificate: a leaf for the two loopback names that can vouch for no other
// certificate, and an authority left by an earlier version replaced at start.
#include "daemon/ServiceCertificate.h"
#include "support/TestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using cuevora::test::readFile;
using cuevora::test::TempDir;

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Certificate certificateOf(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    return {PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr), X509_free};
}

Key keyOf(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    return {PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free};
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `name` with a key of its own, signed by `issuer`'s key under its name.
Certificate signedBy(X509* issuer, EVP_PKEY* issuerKey, const char* name, bool authority) {
    Certificate certificate(X509_new(), X509_free);
    const Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(certificate.get()));
    X509_set_pubkey(certificate.get(), key.get());
    addExtension(certificate.get(), issuer ? issuer : certificate.get(), NID_basic_constraints,
                 authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(certificate.get(), issuer ? issuer : certificate.get(), NID_subject_alt_name,
                 (std::string("DNS:") + name).c_str());
    X509_sign(certificate.get(), issuerKey ? issuerKey : key.get(), EVP_sha256());
    return certificate;
}

// The verification result of `leaf`, issued by `trusted`, with only `trusted` as a root.
int verify(X509* leaf, X509* trusted) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    X509_STORE_add_cert(store.get(), trusted);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    X509_STORE_CTX_init(context.get(), store.get(), leaf, nullptr);
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    X509_verify_cert(context.get());
    return X509_STORE_CTX_get_error(context.get());
}

TEST(ServiceCertificate, TheMadeCertificateIsALeafForTheLoopbackNamesOnly) {
    TempDir dir;
    const fs::path file = dir.path() / "cert/ssl_cert.pem";
    ensureServiceCertificate(file);
    const std::string pem = readFile(file);
    const Certificate service = certificateOf(pem);
    const Key serviceKey = keyOf(pem);
    ASSERT_TRUE(service && serviceKey);

    EXPECT_EQ(X509_check_ca(service.get()), 0);
    EXPECT_NE(X509_get_extension_flags(service.get()) & EXFLAG_BCONS, 0u);
    EXPECT_NE(X509_get_extended_key_usage(service.get()) & XKU_SSL_SERVER, 0u);
    EXPECT_EQ(X509_check_host(service.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(service.get(), "127.0.0.1", 0), 1);
    EXPECT_NE(X509_check_host(service.get(), "www.example.com", 0, 0, nullptr), 1);
    // Trusted on its own, it is accepted for itself.
    EXPECT_EQ(verify(service.get(), service.get()), X509_V_OK);

    // A certificate for another site signed with the service's key is refused by whoever
    // trusts the service's certificate.
    const Certificate forged = signedBy(service.get(), serviceKey.get(), "www.bank.example", false);
    EXPECT_NE(verify(forged.get(), service.get()), X509_V_OK);
}

TEST(ServiceCertificate, AnAuthorityInPlaceIsReplacedAndALeafIsKept) {
    TempDir dir;
    const fs::path file = dir.path() / "cert/ssl_cert.pem";
    fs::create_directories(file.parent_path());
    {
        const Certificate authority = signedBy(nullptr, nullptr, "127.0.0.1", true);
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "w"), std::fclose);
        ASSERT_EQ(PEM_write_X509(out.get(), authority.get()), 1);
    }
    const std::string before = readFile(file);
    ASSERT_NE(X509_check_ca(certificateOf(before).get()), 0);

    ensureServiceCertificate(file);
    const std::string after = readFile(file);
    EXPECT_NE(after, before);
    const Certificate replaced = certificateOf(after);
    ASSERT_TRUE(replaced && keyOf(after));
    EXPECT_EQ(X509_check_ca(replaced.get()), 0);
    EXPECT_EQ(X509_check_ip_asc(replaced.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(file.string() + ".new"));

    // The leaf stays as it is from then on.
    ensureServiceCertificate(file);
    EXPECT_EQ(readFile(file), after);
}

}  // namespace
