#include "screens/PantallasInstaladas.h"

#include "app/Vista.h"
#include "content/CatalogosContenido.h"
#include "gui/SistemaVentanas.h"
#include "screens/PantallaPartido.h"
#include "screens/PantallaResultadoPartido.h"

void instalarPantallasPartido() {
    FabricasPantallas& fabricas = fabricasPantallas();
    fabricas.resultadoPartido = [](SistemaVentanas& s) -> ResultadoPartidoInterface* {
        return new PantallaResultadoPartido(s.vista, s.juego, "PantallaResultadoPartido.layout", s.pantallaReplay,
                                            s.pantallaPlaying);
    };
    // The local match set-up over the program's content; its refills run the view's message pump.
    fabricas.partido = [](SistemaVentanas& s) -> GUIWindow* {
        auto* pantalla = new PantallaPartido(s.vista, s.juego, elementCatalogue());
        if (s.vista) pantalla->bombaMensajes = [v = s.vista] { v->bombaMensajes(); };
        return pantalla;
    };
}
