// The cue case page of the player profile editor: four cue slots, each a butt, a shaft and a
// tip type chosen in drop-down lists of the game's butts and shafts. A one-piece butt carries
// its own shaft, so its slot hides the shaft list; a butt or shaft that fixes its tip sets the
// tip type and locks the tip list. Each list has a View button that opens the panel's element
// selector, a modal full-window picker of the same catalogue over the host screen; the choice
// the player accepts there comes back through `onSelectorChoice`. The panel hands the choices
// to the editor as `CueCaseValues`; a locked editor (a match may be running) shows the player's
// cues without letting them change. Graphics thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIPanel.h"

namespace CEGUI {
class Combobox;
}  // namespace CEGUI

class ElementoJuego;
class Flecha;
class GUIWindowElementSelector;
class Jugador;
class Porra;

/// The four slots' choices, slot 1 first; an empty choice is null or 0.
struct CueCaseValues {
    std::array<Porra*, 4> butts{};
    std::array<Flecha*, 4> shafts{};
    std::array<float, 4> tips{};
};

class PanelProfileCueCase : public GUIPanel {
public:
    static constexpr int kSlots = 4;
    static constexpr int kTipTypes = 5;

    /// The header and the four slots over the catalogues' butts and shafts (not owned; they
    /// outlive the panel), and the hidden element selector over the whole host, laid out for
    /// the host's size. The selector's window type must be registered with CEGUI.
    PanelProfileCueCase(void* owner, CEGUI::Window* host, const ListaCatalogo<Porra>& porras,
                        const ListaCatalogo<Flecha>& flechas);
    /// Destroys the element selector's window.
    ~PanelProfileCueCase() override;

    /// Refills the lists; with a player shows its first four cues, and a `locked` editor then
    /// disables every slot.
    void fill(bool locked, const Jugador* jugador);
    /// What the slots hold. Throws std::runtime_error "Tip type out of bounds" for a tip index
    /// outside the five types.
    CueCaseValues getValues() const;

    /// The tip type a hardness falls in (the single-precision thresholds 0.88, 0.84, 0.78 and
    /// 0.74, highest first).
    static int tipIndexFor(double hardness);
    /// The hardness handed over for tip type `index`: its nominal value plus 0.0001, so that it
    /// falls back into the same type.
    static float tipValueFor(int index);

    /// Fills the host area and lays the selector out, then sizes the slots' lists to their
    /// frames.
    void resize(int width, int height) override;

    /// The slot's butt changed: the shaft list shows for a two-piece butt, the tip follows.
    void onButtChosen(int slot);
    /// The slot's shaft changed: the tip follows a shaft that fixes it.
    void onShaftChosen(int slot);
    /// Enables the tip list unless the chosen butt or shaft fixes the tip.
    void updateTipBox(int slot);
    /// Empties slot `slot` (2-4 have the clear button).
    void clearSlot(int slot);
    /// A View button: remembers the slot and list, fills the selector with that catalogue, the
    /// slot's current element preselected, and shows it, active and modal.
    void openSelector(int slot, bool shaft);
    /// The selector accepted `elemento`: the pending slot's list selects it (nothing when the
    /// list lacks it) and the slot follows; the pending slot is then forgotten.
    void onSelectorChoice(ElementoJuego* elemento);
    /// The player accepted in a selector (the panel listens to its own): the chosen element of
    /// this panel's selector goes to onSelectorChoice; other selectors are ignored.
    void onElementAccepted(GUIWindowElementSelector* selector);

    struct Slot {
        CEGUI::Window* frame = nullptr;
        CEGUI::Window* clear = nullptr;  ///< null in slot 1
        CEGUI::Combobox* butt = nullptr;
        CEGUI::Window* buttView = nullptr;
        CEGUI::Combobox* shaft = nullptr;
        CEGUI::Window* shaftView = nullptr;
        CEGUI::Combobox* tip = nullptr;
    };
    std::array<Slot, kSlots> slots;
    CEGUI::Window* header = nullptr;
    int pendingButtSlot = -1;
    int pendingShaftSlot = -1;
    /// The element selector ("Felt9/GUIWindowElementSelector"), a child of the host window;
    /// hidden until a View button opens it.
    GUIWindowElementSelector* selector = nullptr;

private:
    void fillLists();
    Porra* buttOf(int slot) const;
    Flecha* shaftOf(int slot) const;

    const ListaCatalogo<Porra>& porras_;
    const ListaCatalogo<Flecha>& flechas_;
    std::vector<cegui07::EventConnection> connections_;
    // The panel's listener in the selector's list.
    struct Oyente;
    std::unique_ptr<Oyente> oyente_;
};
