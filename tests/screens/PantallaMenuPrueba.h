// The window of the menu screens' tests: 1280 x 720 on real CEGUI, the menus' fonts by their
// aliases, the menus' metrics for that window and their colours to be loaded afresh; metrics and
// colours put back afterwards. Beside it, the stand-in view and a profile editor that records
// how it was opened.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/FontSelector.h"
#include "gui/BackgroundLayout.h"
#include "gui/FontTable.h"
#include "gui/GuiPrueba.h"
#include "gui/SistemaVentanas.h"
#include "screens/EditorPerfil.h"

/// A view the screens only pass on: never used through.
inline char vistaFalsa;
inline Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);

/// An editor that records how it was opened.
struct EditorFalso : EditorPerfil {
    struct Llamada {
        GUIWindow* returnTo;
        GUIWindow* previous;
        bool locked;
        Jugador* player;
    };
    std::vector<Llamada> llamadas;
    void editProfile(GUIWindow* r, GUIWindow* p, bool l, Jugador* j) override { llamadas.push_back({r, p, l, j}); }
};

class PantallaMenuPrueba : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {1280, 720}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        for (const char* alias : {"khand_light_25", "khand_semibold_26", "SuiGeneris_64"})
            FontSelector::instance().addAlias(alias, alias, [] { return true; }, &ensureCeguiFont);
        updateMenuMetrics(1280, 720);
        menuColoursLoaded = false;
    }
    void TearDown() override {
        updateMenuMetrics(0, 0);
        menuColoursLoaded = false;
        GuiPrueba::TearDown();
    }
};
