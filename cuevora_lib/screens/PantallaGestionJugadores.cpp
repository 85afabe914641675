/*
 * Shows the players of a list as cards in a carrousel and lets the user create, edit or delete
 * them. Each time the screen is shown, onShow builds the cards again from the list, so changes
 * made in an editor appear on return. The cards point at players the list owns; the selected card
 * gives the player to edit or delete. Deletion asks first, then takes the card out of the
 * carrousel before the player leaves the list.
 */
#include "screens/PantallaGestionJugadores.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/UiLanguage.h"
#include "gui/ButtonFeedback.h"
#include "gui/GUIMessageBox.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItemPlayerProfile.h"
#include "players/Jugador.h"
#include "screens/EditorPerfil.h"

namespace {

constexpr const char* TITLE = "_462_";
constexpr int TEXT_CONFIRM_DELETE = 266;
// The carrousel's tuning: the cards keep 0.99 of their size beside the middle one, 8 pixels
// apart, the neighbours at most 0.2 opaque.
constexpr float CARD_SCALE = 0.99f;
constexpr float CARD_SPACING = 8.0f;
constexpr float SIDE_ALPHA = 0.2f;
constexpr float CARD_WIDTH = 400.0f;
constexpr float CARD_HEIGHT = 64.0f;
// Cards before the middle one; after it, 6 on a 720-pixel-high screen and one more every 180.
constexpr int CARDS_BEFORE = 3;

}  // namespace

// The list is kept by reference and has to outlive the screen. The three menu buttons have no
// panel; they act through their click handlers, and a double click on the carrousel does the same
// as the edit button.
PantallaGestionJugadores::PantallaGestionJugadores(Vista* view, JuegoBillar* game, EditorPerfil* nuevo,
                                                   EditorPerfil* editor, ListaCatalogo<Jugador>& lista)
    : PantallaMenu(TITLE, view, game), editorNuevo(nuevo), editorJugador(editor), jugadores(lista) {
    // 1. No action button of its own.
    actionButton->setVisible(false);
    actionButton->setEnabled(false);
    // 2-3.
    carrusel = std::make_unique<WdgCarrousel>(window, false);
    carrusel->minScale = CARD_SCALE;
    carrusel->spacing = CARD_SPACING;
    carrusel->maxSideAlpha = SIDE_ALPHA;
    carrusel->hideButtons();
    if (carrusel->window)
        conexiones_.push_back(cegui07::subscribeEvent(carrusel->window, "MouseDoubleClick",
                                                      [this](const CEGUI::EventArgs&) { return onEdit(); }));
    // 4.
    botonNuevo = addMenuButton("_13_", nullptr);
    botonEditar = addMenuButton("_14_", nullptr);
    botonBorrar = addMenuButton("_15_", nullptr);
    onClicked(*botonNuevo, [this](const CEGUI::EventArgs&) { return onNew(); });
    onClicked(*botonEditar, [this](const CEGUI::EventArgs&) { return onEdit(); });
    onClicked(*botonBorrar, [this](const CEGUI::EventArgs&) { return onDelete(); });
    // 5-6.
    installButtonFeedback(window);
    const CEGUI::Sizef tamano = window->getPixelSize();
    colocarCarrusel(static_cast<int>(tamano.d_width), static_cast<int>(tamano.d_height));

    // onDelete asks its question through this function, which hands the answer to a callback
    // instead of returning it.
    confirmar = [](const std::string& texto, std::function<void(bool)> respuesta) {
        GUIMessageBox::showYesNo(std::move(respuesta), texto);
    };
}

// The subscriptions capture this screen and one hangs on the carrousel's window, so they are cut
// before the carrousel is released.
PantallaGestionJugadores::~PantallaGestionJugadores() {
    for (auto& c : conexiones_) c.disconnect();
    carrusel->release();
}

void PantallaGestionJugadores::resize(int width, int height) {
    PantallaMenu::resize(width, height);
    colocarCarrusel(width, height);
}

void PantallaGestionJugadores::colocarCarrusel(int, int height) {
    const float h = static_cast<float>(height);
    carrusel->setPosition(menuColumnWidth + 80 + 200, h - menuHeaderHeight - 200, 0);
    carrusel->leftCount = CARDS_BEFORE;
    // The division is between integers, so the count grows in whole steps: a height of 1080 gives
    // 6 + 720 / 360 = 8, and 1000 gives 6 + 560 / 360 = 7. Below 720 it stays 6 until 540, which
    // gives 5.
    carrusel->rightCount = static_cast<float>(6 + (2 * height - 1440) / 360);
    carrusel->layout();
}

void PantallaGestionJugadores::onShow(GUIWindow*) {
    // 1.
    carrusel->clearItems(true);
    // 2.
    for (const auto& jugador : jugadores) {
        auto* card = new WdgCarrouselItemPlayerProfile(jugador.get(), false);
        card->name = jugador->getIdentificador();
        card->setSize(CARD_WIDTH, CARD_HEIGHT, 0);
        carrusel->addItem(card);
    }
    // 3. The middle card (the second of two), its place reached at once.
    const int n = static_cast<int>(carrusel->items.size());
    // With an empty list the remainder below would divide by zero.
    if (n == 0) return;
    // Example: 5 cards give index 2, 2 give 1 and a single one gives 0.
    const int medio = static_cast<int>(static_cast<float>(n) * 0.5f) % n;
    carrusel->selectIndex(medio, false);
    carrusel->scrollPos = carrusel->step() * static_cast<float>(medio);
}

void PantallaGestionJugadores::drawOverlay(float) { carrusel->update(); }

// The index is clamped because the selection may lie outside the cards: with 3 cards, a selection
// of 4 gives the last one. The cast gives null for a card without a player, which the callers
// treat as nothing selected.
Jugador* PantallaGestionJugadores::jugadorSeleccionado() const {
    const auto& items = carrusel->items;
    if (items.empty()) return nullptr;
    const int i = std::clamp(carrusel->selected, 0, static_cast<int>(items.size()) - 1);
    return dynamic_cast<Jugador*>(items[static_cast<std::size_t>(i)]->data);
}

// This screen is passed both as the window to return to after saving and as the previous one, so
// either way out of the editor leads back here. The null player asks for a new one.
bool PantallaGestionJugadores::onNew() {
    if (!editorNuevo) return true;
    hide();
    editorNuevo->editProfile(this, this, false, nullptr);
    return true;
}

bool PantallaGestionJugadores::onEdit() {
    Jugador* jugador = jugadorSeleccionado();
    if (!jugador || !editorJugador) return true;
    hide();
    editorJugador->editProfile(this, this, false, jugador);
    return true;
}

bool PantallaGestionJugadores::onDelete() {
    Jugador* jugador = jugadorSeleccionado();
    if (!jugador) return true;
    const std::string texto =
        uiDictionary.getTextWithArgs(TEXT_CONFIRM_DELETE, {"\"" + jugador->getNombreMostrado() + "\""});
    // The callback keeps the identifier, not the pointer, because the answer may come after the
    // player is gone; borrarJugador then looks him up again.
    confirmar(texto, [this, id = jugador->getIdentificador()](bool si) {
        if (si) borrarJugador(id);
    });
    return true;
}

// An identifier no longer in the list does nothing.
void PantallaGestionJugadores::borrarJugador(const std::string& identificador) {
    const auto it = std::find_if(jugadores.begin(), jugadores.end(),
                                 [&](const auto& j) { return j->getIdentificador() == identificador; });
    if (it == jugadores.end()) return;
    // A file that cannot be deleted stays on disk; the player goes all the same.
    (*it)->borrarArchivo();
    // The card of the player that goes (with two players of one identifier, the first one's,
    // which need not be the selected card) leaves the carrousel before the player is destroyed.
    auto& items = carrusel->items;
    // Cards are matched by the player's address, not by identifier. The loop stops after the
    // removal, since that changes the list it walks.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->data == it->get()) {
            items[i]->data = nullptr;
            carrusel->removeItem(static_cast<int>(i));
            break;
        }
    // The iterator is still valid because only the carrousel has changed since the search. Erasing
    // comes last, as the file and the card were both reached through the player.
    jugadores.erase(it);
}
