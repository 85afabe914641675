#include "screens/PantallasInstaladas.h"

#include "gui/SistemaVentanas.h"
#include "screens/PantallaResultadoPartido.h"

void instalarPantallasPartido() {
    FabricasPantallas& fabricas = fabricasPantallas();
    fabricas.resultadoPartido = [](SistemaVentanas& s) -> ResultadoPartidoInterface* {
        return new PantallaResultadoPartido(s.vista, s.juego, "PantallaResultadoPartido.layout", s.pantallaReplay,
                                            s.pantallaPlaying);
    };
}
