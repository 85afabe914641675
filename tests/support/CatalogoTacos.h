// The shipped cue butts and shafts (data/cues) loaded into catalogue lists, as the game's
// catalogue loader fills them: tests build players' cue cases from them. Header only: the
// programs that use it link the physics library.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CatalogoElementos.h"
#include "physics/Flecha.h"
#include "physics/Porra.h"
#include "support/TestSupport.h"

namespace cuevora::test {

/// The butt and shaft catalogues of the repository's data folder.
struct CatalogoTacos {
    CatalogoTacos() {
        const std::filesystem::path cues = sourceDir() / "data" / "cues";
        for (const auto& archivo : std::filesystem::directory_iterator(cues / "butts"))
            if (archivo.path().extension() == ".but")
                insertarOrdenado(porras, std::make_unique<Porra>(archivo.path().string()));
        for (const auto& archivo : std::filesystem::directory_iterator(cues / "shafts"))
            if (archivo.path().extension() == ".fl")
                insertarOrdenado(flechas, std::make_unique<Flecha>(archivo.path().string()));
    }

    /// The butt whose identifier is `id`; null when there is none.
    Porra* porra(const std::string& id) const {
        Porra* p = nullptr;
        buscarElementoPorNombre(id, porras, p);
        return p;
    }
    /// The shaft whose identifier is `id`; null when there is none.
    Flecha* flecha(const std::string& id) const {
        Flecha* f = nullptr;
        buscarElementoPorNombre(id, flechas, f);
        return f;
    }

    ListaCatalogo<Porra> porras;
    ListaCatalogo<Flecha> flechas;
};

/// The shipped catalogues, loaded once per program on first use.
inline const CatalogoTacos& catalogoTacos() {
    static const CatalogoTacos c;
    return c;
}

}  // namespace cuevora::test
