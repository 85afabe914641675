#include "screens/PantallasInstaladas.h"

#include "app/Vista.h"
#include "content/CatalogosContenido.h"
#include "gui/FormConnectionError.h"
#include "gui/SistemaVentanas.h"
#include "render/ServiciosVentana.h"
#include "screens/EditorPerfil.h"
#include "screens/FormExitGame.h"
#include "screens/PantallaAyudaControles.h"
#include "screens/PantallaChat.h"
#include "screens/PantallaCrearJugador.h"
#include "screens/PantallaCargandoPartido.h"
#include "screens/PantallaGestionJugadores.h"
#include "screens/PantallaGestionReplays.h"
#include "screens/PantallaOpciones.h"
#include "screens/PantallaPartido.h"
#include "screens/PantallaPausa.h"
#include "screens/PantallaPlaying.h"
#include "screens/PantallaPrincipal.h"
#include "screens/PantallaRenderCloths.h"
#include "screens/PantallaReplay.h"
#include "screens/PantallaResultadoPartido.h"
#include "screens/PantallaWebBrowser.h"
#include "screens/PantallaWelcome.h"

void instalarPantallasPartido() {
    SistemaVentanas::instalarConstructorWelcome([](Vista* view, JuegoBillar* game) -> GUIWindow* {
        return new PantallaWelcome(view, game);
    });
    FabricasPantallas& fabricas = fabricasPantallas();
    fabricas.opciones = [](SistemaVentanas& s) -> GUIWindow* {
        auto* opciones = new PantallaOpciones(s.vista, s.juego);
        // The window system's change also tells every open window and translates it again.
        opciones->languageChange = [&s](const std::string& code, JuegoBillar* game, Vista* view, bool fallbackToEnglish) {
            s.cambiarIdioma(code, game, view, fallbackToEnglish);
        };
        return opciones;
    };
    // The web site's screen with its navigation bar, over the window system's browser (none in a
    // program without the web interface: its buttons then do nothing).
    fabricas.webBrowser = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaWebBrowser(s.vista, s.juego, ScreenSize{s.anchoPantalla, s.altoPantalla}, s.pantallaOpciones,
                                      &s, s.navegador);
    };
    fabricas.exitGame = [](SistemaVentanas& s) -> GUIWindow* {
        auto* form = new FormExitGame(s.vista, s.juego);
        // The main window's close request shows it while a match is played.
        instalarFormExitGame(form);
        return form;
    };
    fabricas.playing = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaPlaying(s.vista, s.juego, ScreenSize{s.anchoPantalla, s.altoPantalla});
    };
    fabricas.pausa = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaPausa(s.vista, s.juego, "PantallaPausa.layout", s.pantallaPlaying, s.pantallaCrearJugador,
                                 s.pantallaOpciones, dynamic_cast<FormExitGame*>(s.formExitGame));
    };
    fabricas.cargandoPartido = [](SistemaVentanas& s) -> CargaPartidoInterface* {
        return new PantallaCargandoPartido(s.vista, s.juego);
    };
    fabricas.replay = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaReplay(s.vista, s.juego, "PantallaReplay.layout", s.pantallaPlaying, 0);
    };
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
    fabricas.gestionReplays = [](SistemaVentanas& s) -> GUIWindow* { return new PantallaGestionReplays(s.vista, s.juego); };
    fabricas.connectionError = [](SistemaVentanas& s) -> ConnectionErrorInterface* {
        return new FormConnectionError(s.vista, s.juego);
    };
    fabricas.ayudaControles = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaAyudaControles(s.vista, s.juego, "PantallaAyudaControles.layout", s.pantallaPlaying);
    };
    // The developers' plot of the program's cloths' friction curves (nothing opens it).
    fabricas.renderCloths = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaRenderCloths(s.vista, s.juego, ScreenSize{s.anchoPantalla, s.altoPantalla},
                                        elementCatalogue().tapetes);
    };
}

namespace {

// The profile editor over the program's cue butts and shafts.
PantallaCrearJugador* crearEditorPerfil(SistemaVentanas& s) {
    CatalogosContenido& catalogos = elementCatalogue();
    return new PantallaCrearJugador(s.vista, s.juego, s.renderer, catalogos.porras, catalogos.flechas);
}

}  // namespace

void instalarPantallasOffline() {
    FabricasPantallas& fabricas = fabricasPantallas();
    fabricas.crearJugador = [](SistemaVentanas& s) -> GUIWindow* { return crearEditorPerfil(s); };
    // Both screens open the player creation screen for new players and to edit one.
    fabricas.gestionJugadores = [](SistemaVentanas& s) -> GUIWindow* {
        auto* editor = dynamic_cast<EditorPerfil*>(s.pantallaCrearJugador);
        return new PantallaGestionJugadores(s.vista, s.juego, editor, editor, elementCatalogue().jugadores);
    };
    fabricas.principal = [](SistemaVentanas& s) -> GUIWindow* {
        return new PantallaPrincipal(s.vista, s.juego, s.pantallaPartido, s.pantallaOpciones, s.pantallaGestionJugadores,
                                     s.pantallaGestionReplays, dynamic_cast<EditorPerfil*>(s.pantallaCrearJugador),
                                     elementCatalogue());
    };
}

void instalarPantallasEnLinea() {
    // The web page's profile hand-over opens the profile editor on the online player; the
    // online client's editor always opens locked.
    fabricasPantallas().crearJugador = [](SistemaVentanas& s) -> GUIWindow* {
        PantallaCrearJugador* editor = crearEditorPerfil(s);
        editor->clienteOnline = true;
        return editor;
    };
    // The chat hangs under the room screen at scale 1; its report action opens the web site's
    // report window through the window system.
    fabricasPantallas().chat = [](SistemaVentanas& s) -> ChatInterface* {
        return new PantallaChat(s.vista, s.juego, s.pantallaPlaying, &s, 1.0f, ScreenSize{s.anchoPantalla, s.altoPantalla});
    };
}
