// The web site's side of the URL whitelist, for tests: a rule list enciphered with AES-256-CBC
// under a test key behind a fresh IV, its MD5 digest signed with a test key pair, and the
// whitelist document that carries both. Header only: programs that use it link the foundation
// and OpenSSL.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/AesCipher.h"
#include "foundation/Base64.h"
#include "foundation/MD5.h"
#include "support/FirmaSitioPrueba.h"

namespace cuevora::test {

/// The AES key the tests' whitelists are enciphered with.
inline std::array<std::uint8_t, 32> claveListaBlanca() {
    std::array<std::uint8_t, 32> clave{};
    for (std::size_t i = 0; i < clave.size(); ++i) clave[i] = static_cast<std::uint8_t>(17 * i + 3);
    return clave;
}

/// The "content" member: base64 of the IV and the ciphertext of `reglas` under `clave`.
inline std::string contenidoCifrado(const std::string& reglas,
                                    const std::array<std::uint8_t, 32>& clave = claveListaBlanca()) {
    const EncryptionResult cifrado = encryptWithRandomIv(reinterpret_cast<const std::uint8_t*>(reglas.data()),
                                                         static_cast<int>(reglas.size()), clave.data());
    std::string texto = base64Encode(cifrado.bytes.data(), cifrado.bytes.size());
    std::erase(texto, '\n');
    return texto;
}

/// The MD5 digest of `texto` as 32 lowercase hexadecimal digits.
inline std::string digestoMd5(const std::string& texto) {
    MD5 digesto;
    digesto.update(texto.data(), static_cast<std::uint32_t>(texto.size()));
    return digesto.finalize().hexdigest();
}

/// A whitelist document with its two members as given.
inline std::string documentoListaBlanca(const std::string& hash, const std::string& contenido) {
    return "{\"hash\":\"" + hash + "\",\"content\":\"" + contenido + "\"}";
}

/// A valid whitelist document of the rule list `reglas` (JSON text), signed by `firma`.
inline std::string listaBlancaFirmada(const std::string& reglas, const FirmaSitioPrueba& firma = firmaSitio()) {
    return documentoListaBlanca("md5:" + firma.firmar(digestoMd5(reglas)), contenidoCifrado(reglas));
}

}  // namespace cuevora::test
