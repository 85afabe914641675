// The built offline program as a player meets it, on the tests' X display with its sound written
// to a wave file: its main menu shows the six icons beside their captions and plays the menu
// music; the pointer entering a menu entry plays the hover sound, at the menu-effects volume of
// the settings. Each case starts the program afresh with an account of its own.
#include "ProgramaEnPantalla.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

// A sanitizer build on a loaded machine starts slowly; only a program that never shows its
// menu reaches this bound.
constexpr std::chrono::seconds PLAZO_MENU{240};

// The main menu's buttons in a window `ancho` x `alto` (the menus' shared metrics): the column's
// width, and the top of button `i` of the group (0 play ... 4 settings; 5 is exit, below).
struct LayoutMenu {
    int ancho = 0;
    int alto = 0;
    int columna() const { return std::min(400, (ancho - 1024) * 50 / 256 + 300); }
    int arriba(int i) const {
        if (i == 5) return alto - std::clamp((alto - 600) * 100 / 120 + 100, 100, 200);
        return static_cast<int>(0.16f * static_cast<float>(alto)) + 100 + i * 44;
    }
};

// The picture of an icon: where it is opaque and where it is clear (32 x 32, rows from the top).
struct Icono {
    explicit Icono(const std::string& archivo) {
        FIBITMAP* leido = FreeImage_Load(FIF_PNG, archivo.c_str());
        FIBITMAP* rgba = leido ? FreeImage_ConvertTo32Bits(leido) : nullptr;
        if (rgba) {
            lado = static_cast<int>(FreeImage_GetWidth(rgba));
            alfa.resize(static_cast<std::size_t>(lado * lado));
            for (int y = 0; y < lado; ++y)
                for (int x = 0; x < lado; ++x) {
                    RGBQUAD q{};
                    FreeImage_GetPixelColor(rgba, static_cast<unsigned>(x), static_cast<unsigned>(lado - 1 - y), &q);
                    alfa[static_cast<std::size_t>(y * lado + x)] = q.rgbReserved;
                }
            FreeImage_Unload(rgba);
        }
        if (leido) FreeImage_Unload(leido);
    }
    // How well the capture with its top left at (x, y) follows the icon's shape: the
    // correlation of the picture's opacity with the pixels' brightness over its square (1: the
    // same shape, drawn light on dark; about 0: unrelated).
    double parecido(const CapturaVentana& c, int x, int y) const {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        const double n = static_cast<double>(lado * lado);
        for (int j = 0; j < lado; ++j)
            for (int i = 0; i < lado; ++i) {
                const double a = alfa[static_cast<std::size_t>(j * lado + i)];
                const auto p = c.pixel(x + i, y + j);
                const double b = (p[0] + p[1] + p[2]) / 3.0;
                sa += a;
                sb += b;
                saa += a * a;
                sbb += b * b;
                sab += a * b;
            }
        const double va = saa - sa * sa / n;
        const double vb = sbb - sb * sb / n;
        if (va <= 0.0 || vb <= 0.0) return 0.0;
        return (sab - sa * sb / n) / std::sqrt(va * vb);
    }
    // The best match anywhere in the rows y0..y1 and columns x0..x1.
    double mejor(const CapturaVentana& c, int x0, int x1, int y0, int y1) const {
        double m = 0.0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m = std::max(m, parecido(c, x, y));
        return m;
    }
    int lado = 0;
    std::vector<std::uint8_t> alfa;
};

// Starts the program and waits until its main menu is on the screen (the play entry's caption
// shows), then lets the menu's fade-in end.
LayoutMenu esperarMenu(ProgramaEnPantalla& programa) {
    EXPECT_TRUE(programa.esperarVentana(PLAZO_MENU)) << "the program shows no window";
    const auto limite = std::chrono::steady_clock::now() + PLAZO_MENU;
    while (std::chrono::steady_clock::now() < limite && programa.enMarcha()) {
        const CapturaVentana c = programa.capturar();
        const LayoutMenu menu{c.ancho, c.alto};
        // The play entry's caption over the column, beside the menu's dark panel (not the
        // server's background pattern before the window is drawn).
        const int panel = menu.columna() + 50;
        if (c.ancho > 0 && c.claros(0, menu.arriba(0), menu.columna(), 40) > 40 &&
            c.oscuros(panel, menu.alto / 2, 200, 50) > 200 * 50 * 95 / 100) {
            std::this_thread::sleep_for(2s);
            return menu;
        }
        std::this_thread::sleep_for(200ms);
    }
    ADD_FAILURE() << "the main menu never showed";
    return {};
}

TEST(ProgramaOfflineEnPantalla, TheMainMenuShowsItsSixIconsAndPlaysItsMusic) {
    ProgramaEnPantalla programa(programaOfflineInstalado());
    const LayoutMenu menu = esperarMenu(programa);
    ASSERT_GT(menu.ancho, 0);

    // Each entry's icon, 32 pixels square, at the right end of its button beside the caption;
    // the captions themselves look like no icon.
    const CapturaVentana c = programa.capturar();
    const char* iconos[] = {"play", "multiplayer", "profiles", "replays", "settings", "power"};
    for (int i = 0; i < 6; ++i) {
        const Icono icono((contentDir() / "data/gui/icons" / (std::string(iconos[i]) + ".png")).string());
        ASSERT_EQ(icono.lado, 32) << iconos[i];
        const int y0 = menu.arriba(i) - 4, y1 = menu.arriba(i) + 12;
        const double enIcono = icono.mejor(c, menu.columna() - 80, menu.columna() - 32, y0, y1);
        const double enTexto = icono.mejor(c, 0, menu.columna() - 90, y0, y1);
        EXPECT_GT(enIcono, 0.85) << iconos[i] << "; the window is in " << c.guardarPng("menu-iconos.png");
        EXPECT_LT(enTexto, 0.6) << iconos[i];
    }

    // The menu music: the menu tracks, at half their level times the menu-music volume (50%),
    // peak about -16 dB; without it the output is silent dither (-90 dB).
    const double ahora = programa.segundosSonido();
    ASSERT_TRUE(programa.esperarSonido(ahora + 3.0, 60s));
    const OutputLevels musica = programa.sonido(ahora, ahora + 3.0);
    EXPECT_GT(musica.peakDb, -35.0);
    EXPECT_GT(musica.rmsDb, -55.0);
    EXPECT_EQ(programa.terminar(), 0);
}

// The pointer from the empty middle of the window onto the profiles entry; the loudest output
// of the three seconds after.
double nivelAlPasarSobreUnaEntrada(ProgramaEnPantalla& programa, const LayoutMenu& menu) {
    programa.moverPuntero(menu.ancho / 2 + 200, menu.alto / 2);
    std::this_thread::sleep_for(500ms);
    const double antes = programa.segundosSonido();
    programa.moverPuntero(menu.columna() / 2, menu.arriba(2) + 20);
    EXPECT_TRUE(programa.esperarSonido(antes + 3.0, 60s));
    return programa.sonido(antes, antes + 3.0).peakDb;
}

TEST(ProgramaOfflineEnPantalla, AMenuEntryPlaysTheHoverSoundAtTheMenuEffectsVolume) {
    struct Caso {
        float efectos;  ///< the menu-effects volume
        bool oido;
    };
    for (const Caso& caso : {Caso{1.0f, true}, Caso{0.0f, false}}) {
        // The menu music off, so that the output is the buttons' own.
        GraphicsConfig ajustes;
        ajustes.sndMusicMenu = 0.0f;
        ajustes.sndMenuFx = caso.efectos;
        ProgramaEnPantalla programa(programaOfflineInstalado(), ajustes);
        const LayoutMenu menu = esperarMenu(programa);
        ASSERT_GT(menu.ancho, 0);
        const double quieto = programa.segundosSonido();
        ASSERT_TRUE(programa.esperarSonido(quieto + 1.0, 60s));
        EXPECT_LT(programa.sonido(quieto, quieto + 1.0).peakDb, -60.0) << "menu music at volume 0";

        const double pico = nivelAlPasarSobreUnaEntrada(programa, menu);
        if (caso.oido)
            EXPECT_GT(pico, -30.0) << "the hover sound peaks at about -11 dB";
        else
            EXPECT_LT(pico, -60.0) << "menu effects at volume 0";
        EXPECT_EQ(programa.terminar(), 0);
    }
}

}  // namespace
