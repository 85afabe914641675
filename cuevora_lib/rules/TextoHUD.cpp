#include "rules/TextoHUD.h"

namespace {

FabricaTextoHUD& fabricaInstalada() {
    static FabricaTextoHUD fabrica;
    return fabrica;
}

}  // namespace

void setFabricaTextoHUD(FabricaTextoHUD fabrica) { fabricaInstalada() = std::move(fabrica); }

std::unique_ptr<TextoHUD> crearTextoHUD(const TextoHUD::Formato& formato) {
    const FabricaTextoHUD& fabrica = fabricaInstalada();
    return fabrica ? fabrica(formato) : nullptr;
}
