// The web site's side of signed texts, for tests: an RSA key pair made by the test, its public
// key as PEM, and texts transformed with the private key (PKCS #1 v1.5) in base64, as the site
// signs tokens and tickets. Header only: programs that use it link the foundation and OpenSSL.
#pragma once

#include "foundation/Base64.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cuevora::test {

class FirmaSitioPrueba {
public:
    /// Makes a fresh 2048-bit key pair.
    FirmaSitioPrueba() : clave_(EVP_RSA_gen(2048), &EVP_PKEY_free) {
        if (!clave_) throw std::runtime_error("test key pair");
    }

    /// The public key, PEM "PUBLIC KEY".
    std::string clavePublicaPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, clave_.get());
        char* datos = nullptr;
        const long n = BIO_get_mem_data(bio, &datos);
        std::string pem(datos, static_cast<std::size_t>(n));
        BIO_free(bio);
        return pem;
    }

    /// `texto` (at most 245 bytes) transformed with the private key, in base64 on one line.
    std::string firmar(const std::string& texto) const {
        EVP_PKEY_CTX* contexto = EVP_PKEY_CTX_new(clave_.get(), nullptr);
        EVP_PKEY_sign_init(contexto);
        EVP_PKEY_CTX_set_rsa_padding(contexto, RSA_PKCS1_PADDING);
        std::vector<std::uint8_t> bloque(static_cast<std::size_t>(EVP_PKEY_get_size(clave_.get())));
        std::size_t longitud = bloque.size();
        const int ok = EVP_PKEY_sign(contexto, bloque.data(), &longitud,
                                     reinterpret_cast<const unsigned char*>(texto.data()), texto.size());
        EVP_PKEY_CTX_free(contexto);
        if (ok != 1) throw std::runtime_error("test signing failed");
        std::string texto64 = base64Encode(bloque.data(), longitud);
        std::erase(texto64, '\n');
        return texto64;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave_;
};

/// The web site's key pair of the test program, made on first use.
inline const FirmaSitioPrueba& firmaSitio() {
    static const FirmaSitioPrueba firma;
    return firma;
}

/// A second key pair that no decrypter of the tests trusts, made on first use.
inline const FirmaSitioPrueba& otraFirma() {
    static const FirmaSitioPrueba firma;
    return firma;
}

}  // namespace cuevora::test
