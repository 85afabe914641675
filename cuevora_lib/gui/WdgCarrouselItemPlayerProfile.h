// A carrousel item that is a player: a card with the player's avatar, flag and name, laid out
// rightwards from its left edge or, mirrored, leftwards from its right edge (the two sides of a
// match face each other). All cards share one material (the "frame_alpha.shd" program), set up
// by the first card of the run; each card keeps its own flag and avatar textures and puts them
// into the shared material while it draws.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "gui/WdgCarrouselItem.h"
#include "gui/WdgCarrouselItemText.h"

class Jugador;
class Material3D;
class TextureStage;

class WdgCarrouselItemPlayerProfile : public WdgCarrouselItem {
public:
    /// The card of `player` (its `data`; not owned). The first card of the run loads the flags
    /// picture into the shared material and throws "Texture image " + path + " not found" when
    /// it cannot. The avatar is the player's own picture when it opens, else
    /// "..\data\gui\no_avatar.png", else that file's enciphered twin, else none. Size: the name's
    /// width + 72 by 64.
    WdgCarrouselItemPlayerProfile(Jugador* player, bool mirrored);
    /// Releases the card's flag and avatar textures.
    ~WdgCarrouselItemPlayerProfile() override;

    /// Avatar, flag and name, from the card's left edge (mirrored: from its right edge).
    void draw() override;
    /// The shared profile material's opacity, then the name's alpha.
    void setAlpha(float alpha) override;

    std::shared_ptr<TextureStage> avatar;       ///< the avatar picture; no texture when none
    std::shared_ptr<TextureStage> flag;         ///< the flags picture
    std::array<float, 4> flagRect{0, 0, 0, 0};  ///< s0, t0, s1, t1 of the player's flag in it
    std::unique_ptr<WdgCarrouselItemText> nameItem;
    bool mirrored = false;

    /// The material all player cards draw with (set up by the first card).
    static Material3D& sharedMaterial();
    /// The picture the card of a player whose own avatar picture is `ownPicture` shows: that
    /// file when it opens, else the placeholder, else its enciphered twin; empty for none.
    static std::string avatarPicture(const std::string& ownPicture);
};
