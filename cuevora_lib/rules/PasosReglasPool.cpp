#include "rules/PasosReglasPool.h"

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

void PasosReglasPool::dibujarMarcas8Ball(ReglasBillar& reglas) {
    const float w = static_cast<float>(reglas.anchoMesa);
    const float l = static_cast<float>(reglas.largoMesa);
    reglas.dibujarLinea(-w / 2.0f, -l / 4.0f, w / 2.0f, -l / 4.0f);
    reglas.dibujarLinea(0.0f, l / 2.0f, 0.0f, l / 4.0f);
}

void PasosReglasPool::finalizarJuego8Ball(ReglasBillar& reglas) {
    auto& estado = *reglas.estado;
    const std::int32_t lado = estado.jugador;
    estado.resultado.ganador = lado;
    if (lado < 0 || lado > 1) return;
    RegistroJugador& registro = estado.resultado.registros[static_cast<std::size_t>(lado)];
    registro.isRunout = (registro.madeSpecialBall != 0 && registro.turns == 1) ? 1 : 0;
}

void PasosReglasPool::prepararSaqueCocina(ReglasBillar& reglas, RackBolas& bolas) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&reglas.zonaCocina);
}

RegistroJugador PasosReglasPool::registroBolasYFaltasACero(const RegistroJugador& registro) {
    RegistroJugador copia = registro;
    copia.ballsPocketed = 0;
    copia.fouls = 0;
    return copia;
}
