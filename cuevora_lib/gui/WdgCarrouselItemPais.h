// A carrousel item that is a country: its flag from the 32-pixel flags atlas and its name. All
// country items share one material (the atlas picture with the "frame_alpha.shd" program) and
// one atlas, set up by the first country item of the run.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "gui/WdgCarrouselItem.h"
#include "gui/WdgCarrouselItemText.h"

class Material3D;
class TextureAtlas;

class WdgCarrouselItemPais : public WdgCarrouselItem {
public:
    /// The country `code` (any case; the name is it lower-cased) shown as `displayText`;
    /// 100 × 32. The first item of the run loads the flags picture and throws "Texture image "
    /// + path + " not found" when it cannot.
    WdgCarrouselItemPais(const std::string& code, const std::string& displayText);

    /// The flag at the item's left edge, the name to its right.
    void draw() override;
    /// The shared country material's opacity, then the name's alpha.
    void setAlpha(float alpha) override;

    std::array<float, 4> flagRect{0, 0, 0, 0};  ///< s0, t0, s1, t1 in the atlas picture
    std::unique_ptr<WdgCarrouselItemText> nameItem;

    /// The material all country items draw their flags with (set up by the first item).
    static Material3D& sharedMaterial();
};

/// The flags atlas of the carrousel items ("..\data\gui\countries\32.xml"), read on first use.
const TextureAtlas& itemFlagsAtlas();
/// Loads the atlas picture into `material` (program "frame_alpha.shd", left out when it does not
/// build); throws "Texture image " + path + " not found" when the picture does not load.
void loadFlagsMaterial(Material3D& material);
/// The texture co-ordinates (s0, t0, s1, t1) of `code`'s flag in the atlas picture of
/// `width` × `height` texels; all zero for a code the atlas does not have.
std::array<float, 4> flagTextureRect(const std::string& code, float width, float height);
/// Draws the 32 × 32 flag quad with its lower-left corner at (x, y − 16): (x, y + 16) to
/// (x + 32, y − 16), depth −0.001.
void drawFlagQuad(const std::array<float, 4>& rect, float x, float y);
