// The program's log caught for one test: opened in a temporary folder while the object lives,
// read back whole, and closed again at its end (later lines go to the standard error stream).
#pragma once

#include <string>

#include "foundation/RegistroPrograma.h"
#include "support/TestSupport.h"

namespace cuevora::test {

class RegistroCapturado {
public:
    RegistroCapturado() { abrirRegistroPrograma(dir_.path() / "program.log"); }
    ~RegistroCapturado() { cerrarRegistroPrograma(); }
    RegistroCapturado(const RegistroCapturado&) = delete;
    RegistroCapturado& operator=(const RegistroCapturado&) = delete;

    /// Every line written since the log was opened (or since the last `vaciar`).
    std::string texto() const { return readFile(dir_.path() / "program.log"); }
    /// Opens the log afresh, empty.
    void vaciar() { abrirRegistroPrograma(dir_.path() / "program.log"); }

private:
    TempDir dir_;
};

}  // namespace cuevora::test
