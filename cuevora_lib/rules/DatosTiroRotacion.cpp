#include "rules/DatosTiroRotacion.h"

#include <algorithm>

#include "foundation/EventoTurno.h"

void DatosTiroRotacion::dimensionar(std::size_t numBolas) {
    for (auto* lista : {&bolasEmbocadas, &troneraDeBola, &bolasFueraMesa, &bolasConBanda, &bolasBandaTrasContacto,
                        &bolasCruzanLinea})
        lista->assign(numBolas, 0);
    reiniciar();
}

void DatosTiroRotacion::reiniciar() {
    for (auto* lista : {&bolasEmbocadas, &troneraDeBola, &bolasFueraMesa, &bolasConBanda, &bolasBandaTrasContacto,
                        &bolasCruzanLinea})
        std::fill(lista->begin(), lista->end(), 0);
    numEmbocadas = 0;
    numFueraMesa = 0;
    primeraBolaTocada = 0;
    numContactos = 0;
    numBolasBanda = 0;
    numCruzanLinea = 0;
}

void DatosTiroRotacion::registrar(const EventoTurno& evento, bool esSaque) {
    switch (evento.tipo()) {
        case EV_BOLA_EMBOCADA: {
            const std::int32_t bola = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
            if (!valida(bola)) return;
            const auto i = static_cast<std::size_t>(bola);
            bolasEmbocadas[i] = 1;
            troneraDeBola[i] = static_cast<std::uint8_t>(evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera));
            if (bola != 0) ++numEmbocadas;
            return;
        }
        case EV_BOLA_FUERAMESA: {
            const std::int32_t bola = evento.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
            if (!valida(bola)) return;
            bolasFueraMesa[static_cast<std::size_t>(bola)] = 1;
            ++numFueraMesa;
            return;
        }
        case EV_CHOQUE_BOLAS: {
            const std::int32_t a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
            const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
            if (!valida(a) || !valida(b)) return;
            // The object ball of the first contact: the other ball when the cue ball moved first.
            if (numContactos == 0) primeraBolaTocada = static_cast<std::uint8_t>(b != 0 ? b : a);
            ++numContactos;
            return;
        }
        case EV_CHOQUE_BANDA: {
            const std::int32_t bola = evento.leer<std::int32_t>(EventoTurno::ChoqueBanda::bola);
            if (!valida(bola)) return;
            const auto i = static_cast<std::size_t>(bola);
            bolasConBanda[i] = 1;
            if (numContactos >= 1 && !bolasBandaTrasContacto[i]) {
                bolasBandaTrasContacto[i] = 1;
                if (bola != 0) ++numBolasBanda;
            }
            return;
        }
        case EV_CAMBIO_ZONA: {
            if (!esSaque) return;
            const std::int32_t bola = evento.leer<std::int32_t>(EventoTurno::CambioZona::indiceBola);
            const std::int32_t filaAntes = evento.leer<std::int32_t>(EventoTurno::CambioZona::filaAntes);
            const std::int32_t filaDespues = evento.leer<std::int32_t>(EventoTurno::CambioZona::filaDespues);
            if (bola < 1 || !valida(bola)) return;
            if (filaAntes <= ULTIMA_FILA_CABECERA || filaDespues > ULTIMA_FILA_CABECERA) return;
            const auto i = static_cast<std::size_t>(bola);
            if (bolasCruzanLinea[i]) return;
            bolasCruzanLinea[i] = 1;
            ++numCruzanLinea;
            return;
        }
        default:
            return;
    }
}
