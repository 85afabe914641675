#include "gui/PantallasPartido.h"

namespace {
// The result screen fades out over 1.5 s in every showing.
constexpr std::uint32_t RESULT_FADE_OUT_MS = 1500;
}  // namespace

void ResultadoPartidoInterface::showFinalResult(const std::vector<Jugador*>&, std::shared_ptr<ResultadoPartido>, int) {
    fadeOutMs = RESULT_FADE_OUT_MS;
    show(nullptr);
}

void ResultadoPartidoInterface::showPartialResult(const std::vector<Jugador*>& competitors,
                                                  std::shared_ptr<ResultadoPartido>, int) {
    fadeOutMs = RESULT_FADE_OUT_MS;
    if (competitors.size() != 2) return;
    show(nullptr);
}

void ResultadoPartidoInterface::showExitOnly() {
    fadeOutMs = RESULT_FADE_OUT_MS;
    show(nullptr);
}
