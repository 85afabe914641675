// Named sub-images of one picture (the country flags): an XML description gives the picture's
// path and each sub-image's rectangle, and drawAtlasImage draws one of them as a textured
// square. The description is read on whatever thread builds the atlas; the picture itself is
// loaded by the caller into a material.
#pragma once

#include <array>
#include <map>
#include <string>

class Material3D;

class TextureAtlas {
public:
    /// An empty atlas.
    TextureAtlas() = default;
    /// Reads the description at the game path `path` (its enciphered twin, path + "x", when the
    /// plain file does not open). A missing file or one that does not parse leaves the atlas
    /// empty. Throws std::runtime_error "Incorrect Xml format: no textureatlas found.", "...
    /// no imagepath found." or "... no subtexture name found." for a description without them.
    explicit TextureAtlas(const std::string& path);

    /// The `imagepath` of the description.
    std::string imagePath;
    /// Each sub-image's edges in picture pixels (origin top left, y down): left, bottom
    /// (y + height), right, top. A later sub-image of the same name replaces an earlier one.
    std::map<std::string, std::array<float, 4>> subtextures;
};

/// Draws the sub-image `name` of `atlas` as a `size` x `size` square with its lower-left corner
/// at (`x`, `y`, `z`), normal (0, 0, 1): texture unit 0 takes the sub-image's place in the
/// picture of `material`'s first texture stage (all edges 0 for an unknown name), unit 1 spans
/// the whole square (for a mask bound by the caller). The caller binds the material and sets
/// up the projection. Graphics thread only.
void drawAtlasImage(const std::string& name, const Material3D& material, float size, float x, float y, float z,
                    const TextureAtlas& atlas);
