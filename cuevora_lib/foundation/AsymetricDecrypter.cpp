#include "foundation/AsymetricDecrypter.h"

#include "foundation/Base64.h"
#include "foundation/RegistroPrograma.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

namespace {

/// Drops OpenSSL's error queue of this thread so that a later failure reports its own cause.
void clearErrors() { ERR_clear_error(); }

}  // namespace

RsaDecryptionError::RsaDecryptionError(const std::string& text, unsigned long code)
    : std::runtime_error(text), code_(code) {}

void AsymetricDecrypter::KeyDeleter::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

AsymetricDecrypter::AsymetricDecrypter(std::string_view pem) : mutex_(std::make_shared<std::mutex>()) {
    std::lock_guard<std::mutex> lock(*mutex_);
    clearErrors();
    if (pem.size() > static_cast<std::size_t>(INT32_MAX)) throw std::runtime_error("Error PEM_read_bio_RSA_PUBKEY");
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio) {
        key_.reset(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
        BIO_free(bio);
    }
    if (!key_ || !EVP_PKEY_is_a(key_.get(), "RSA")) {
        key_.reset();
        clearErrors();
        throw std::runtime_error("Error PEM_read_bio_RSA_PUBKEY");
    }
}

AsymetricDecrypter::~AsymetricDecrypter() {
    std::lock_guard<std::mutex> lock(*mutex_);
    key_.reset();
}

std::size_t AsymetricDecrypter::blockSize() const { return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get())); }

std::vector<std::uint8_t> AsymetricDecrypter::decrypt(const char* text, std::size_t length) const {
    std::vector<std::uint8_t> decoded(length);
    decoded.resize(base64Decode(text, length, decoded.data()));
    return decryptRaw(decoded.data(), decoded.size());
}

std::vector<std::uint8_t> AsymetricDecrypter::decryptRaw(const std::uint8_t* bytes, std::size_t length) const {
    std::lock_guard<std::mutex> lock(*mutex_);
    clearErrors();
    std::vector<std::uint8_t> message(blockSize() + 1, 0);
    std::size_t recovered = message.size();
    bool ok = false;
    // Public-key recovery with PKCS #1 v1.5 padding and no digest: the raw message that the
    // private key transformed. The input must be exactly one block of the key's size.
    if (EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_.get(), nullptr)) {
        ok = bytes != nullptr && length == blockSize() && EVP_PKEY_verify_recover_init(context) == 1 &&
             EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
             EVP_PKEY_verify_recover(context, message.data(), &recovered, bytes, length) == 1;
        EVP_PKEY_CTX_free(context);
    }
    if (!ok) {
        const unsigned long code = ERR_peek_error();
        char reason[256] = "wrong message length";
        if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
        anotarDiagnostico(std::string("Error decrypting message: ") + std::string(reason));
        clearErrors();
        throw RsaDecryptionError(std::string("Error decrypting message: ") + reason, code);
    }
    message.resize(recovered);
    return message;
}
