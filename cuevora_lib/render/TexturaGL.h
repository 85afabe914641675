// A texture object of the renderer's own: one 2D GL texture with its size and formats, made
// by create and deleted with the object. Every texture gets the same parameters (clamped to
// the edge, linear filtering, depth comparison "less or equal"), so the same object serves as
// a colour target, a depth target and a shadow map. GL stays out of this header: formats are
// the plain GL enum values.
#pragma once

#include "scene/TextureStage.h"

class TexturaGL : public SimpleTextureInterface {
public:
    TexturaGL() = default;
    ~TexturaGL() override;
    TexturaGL(const TexturaGL&) = delete;
    TexturaGL& operator=(const TexturaGL&) = delete;

    /// Generates and binds the texture, uploads level 0 from `data` (null: storage only) and
    /// sets the shared parameters; stores the sizes and formats. Throws std::bad_alloc when
    /// the upload leaves GL_OUT_OF_MEMORY; other GL errors are ignored. Graphics thread only.
    void create(int width, int height, unsigned internalFormat, unsigned pixelFormat, unsigned pixelType,
                const void* data = nullptr);

    int getTextureId() const override { return static_cast<int>(textureId); }
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }

    unsigned textureId = 0xFFFFFFFFu;  ///< GL texture name; all ones while there is none
    int width = 0;                     ///< texels
    int height = 0;                    ///< texels
    unsigned pixelType = 0;            ///< type of the data handed to create (GL_FLOAT, ...)
    unsigned pixelFormat = 0;          ///< format of that data (GL_RGBA, ...)
    unsigned internalFormat = 0;       ///< storage format (GL_RGBA16F, ...)
};
