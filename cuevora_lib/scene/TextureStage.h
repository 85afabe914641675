// One texture bound to one texture unit of a material: its GL texture, unit (counted from 1),
// map kind, sampler name, filtering and mipmap choices, size, and the smallest side that
// quality reduction may bring its image down to. Kind 1 (reflection) stages hold a cube map;
// every other kind a 2D texture.
#pragma once

#include <string>

/// What drawing code needs of any texture: its GL name and size.
class SimpleTextureInterface {
public:
    virtual ~SimpleTextureInterface() = default;
    /// The GL texture name; -1 while there is none.
    virtual int getTextureId() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};

class TextureStage : public SimpleTextureInterface {
public:
    /// Map kinds of model materials.
    enum Kind : int { kDiffuse = 0, kReflection = 1, kRefraction = 2, kSpecular = 3, kBump = 4 };

    /// A stage on `unit` (from 1) of `kind`, whose image is not reduced below `minimumSize`
    /// texels a side; `name` is its sampler's name, `textureName` its GL texture (-1 none),
    /// `amount` the map's weight. Filtering and mipmaps on, size 0 x 0.
    TextureStage(int unit, int kind, int minimumSize, std::string name, int textureName, float amount);

    int getTextureId() const override { return textureName; }
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }

    int textureName = -1;      ///< GL texture; -1 while the stage holds none
    int unit = 1;              ///< bound on GL_TEXTURE0 + unit - 1
    float amount = 1.0f;       ///< weight of the map
    int kind = kRefraction;    ///< map kind (stages made in code use 2)
    std::string name;          ///< sampler name; "lightmap" is reduced by the shadow texture quality
    std::string uvLayerName;   ///< the mesh's UV layer the stage reads; empty unless the loader sets it
    bool filtered = true;      ///< linear filtering; false gives nearest
    bool mipmaps = true;
    int width = 0;             ///< texels of the loaded texture
    int height = 0;
    int minimumSize = 1;       ///< smallest side quality reduction may reach (at least 1)
};
