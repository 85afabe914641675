// A match manager for the tests: the repository's "..\lang\misc" in English, and the two
// sessions replaced by doubles that count their runs, keep the launch record they were given
// and run what the test hands them.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/LanguageFiles.h"
#include "match/JuegoBillar.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace cuevora::test {

class JuegoDoble : public JuegoBillar {
public:
    using JuegoBillar::JuegoBillar;

    std::atomic<int> sesionesOnline{0};
    std::atomic<int> sesionesReplay{0};
    /// The state the manager was in when the last session began.
    std::atomic<EstadoJuego> estadoAlEmpezar{-1};
    /// Run inside every session (after it is counted); may throw.
    std::function<void()> cuerpoSesion;

    std::optional<OnlineLaunchParams> ultimosParametros() {
        std::lock_guard<std::mutex> g(cerrojo_);
        return ultimos_;
    }

protected:
    void sesionReplay() override {
        estadoAlEmpezar.store(estado.load());
        ++sesionesReplay;
        if (cuerpoSesion) cuerpoSesion();
    }
    void bucleSesionOnline(std::optional<OnlineLaunchParams> parametros) override {
        estadoAlEmpezar.store(estado.load());
        {
            std::lock_guard<std::mutex> g(cerrojo_);
            ultimos_ = std::move(parametros);
        }
        ++sesionesOnline;
        if (cuerpoSesion) cuerpoSesion();
    }

private:
    std::mutex cerrojo_;
    std::optional<OnlineLaunchParams> ultimos_;
};

/// The work folder and language every manager test needs.
class EntornoJuego {
public:
    EntornoJuego() : carpeta_(contentDir() / "bin"), idioma_("en") {}

private:
    WorkFolderScope carpeta_;
    IdiomaActual idioma_;
};

}  // namespace cuevora::test
