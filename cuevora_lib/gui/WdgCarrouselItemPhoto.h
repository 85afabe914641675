// Carrousel items drawn as textured quads: a photo (its size is the picture's), a table photo
// that the table shader tints with a cloth colour, and a cloth-colour swatch. Each owns a
// material (program, texture stage on unit 0, diffuse factor, opacity, transparency on).
#pragma once

#include <array>
#include <string>

#include "gui/WdgCarrouselItem.h"
#include "scene/Material3D.h"

class WdgCarrouselItemPhoto : public WdgCarrouselItem {
public:
    /// Loads the picture at `path` (UTF-8; none when empty) with the "color.shd" program; the
    /// item takes the picture's pixel size. Throws "Texture stage 0 not found." when no
    /// picture loaded.
    explicit WdgCarrouselItemPhoto(const std::string& path);
    /// Releases the material's textures and program.
    ~WdgCarrouselItemPhoto() override;

    /// The picture as a quad of the item's size centred on the origin.
    void draw() override;
    /// The material's opacity.
    void setAlpha(float alpha) override { material.opacity = alpha; }

    Material3D material{true};

protected:
    /// An item without a picture (the kinds that load theirs themselves).
    WdgCarrouselItemPhoto() = default;
    /// Takes the unit-0 picture's pixel size (throws when there is none).
    void takePictureSize();
    /// One quad of the item's size at depth `z`, texture coordinates over the whole picture.
    void drawQuad(float z) const;
};

class WdgCarrouselItemTablePhoto : public WdgCarrouselItemPhoto {
public:
    /// A table photo at `path`, tinted by the table shader; `table` becomes the item's data
    /// (not owned).
    WdgCarrouselItemTablePhoto(const std::string& path, ElementoJuego* table);

    /// Rebuilds the material: the "tablePhoto.shd" program (left out when it does not build)
    /// and the picture on unit 0.
    void loadPhoto();
    /// The cloth colour the table shader tints the photo with (the material's diffuse factor).
    void setClothColour(float red, float green, float blue);

    std::string photoPath;
};

class WdgCarrouselItemClothColor : public WdgCarrouselItemPhoto {
public:
    /// A swatch drawn with a copy of `prepared` (its program and stages are shared with it) in
    /// `colour`; `cloth` becomes the item's owned data. Takes the picture's pixel size.
    WdgCarrouselItemClothColor(const Material3D& prepared, const std::array<float, 3>& colour, ElementoJuego* cloth);
    /// The prepared material's program and stages belong to its owner: nothing is released.
    ~WdgCarrouselItemClothColor() override;

    /// Copies the swatch colour into the material's diffuse factor, then draws the quad.
    void draw() override;

    std::array<float, 3> swatchColour{1, 1, 1};
};

/// The shader descriptions of the photo items.
inline constexpr const char* kPhotoShader = "../data/common/shaders/color.shd";
inline constexpr const char* kTablePhotoShader = "../data/common/shaders/tablePhoto.shd";
