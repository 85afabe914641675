// Enciphered twins for tests: the bytes a data file's twin (its name with "x" appended) holds,
// made as the project's encipher tool makes them. Header only: programs that use it link the
// foundation library.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/AesCipher.h"
#include "foundation/StorageKey.h"

namespace cuevora::test {

/// The enciphered twin's bytes of the plain content `plano`.
inline std::string cifrarGemelo(const std::string& plano) {
    std::array<std::uint8_t, 32> clave;
    buildStorageKey(clave);
    const EncryptionResult r = encryptWithRandomIv(reinterpret_cast<const std::uint8_t*>(plano.data()),
                                                   static_cast<int>(plano.size()), clave.data());
    return std::string(r.bytes.begin(), r.bytes.end());
}

}  // namespace cuevora::test
