// The balls' reflection pre-pass: the balls on the table (and the venue's objects) drawn once
// more, with one program forced on everything, into two screen-size RGBA16F textures at once.
// The ball shader reads them to correct what each ball reflects of its neighbours. Graphics
// thread only; GL stays out of this header.
#pragma once

#include <array>
#include <memory>

#include "render/PostFX.h"

class BilliardsBallsetGfx;
class Escena;
class ShaderProgram;
class TexturaGL;

class FXReflectionsFix : public PostFX {
public:
    /// The program's description.
    static constexpr const char* kPrograma = "../data/common/shaders/scene_balls.shd";

    /// Makes the textures and the program (`resize`).
    FXReflectionsFix(std::shared_ptr<FrameBufferObject> target, const TamanoPost& tamano);
    ~FXReflectionsFix() override;
    /// Both textures anew at the size, and the program built again.
    void resize(const TamanoPost& tamano) override;
    /// Draws nothing and hands back nothing: the results are `textures`.
    const SimpleTextureInterface* apply() override { return nullptr; }

    /// Into both textures (two draw buffers): "matrixCameraFull" (`cameraFull`, camera to world)
    /// and "matrixCamera" (`rotation`) set, the program forced and in use, colour and depth
    /// cleared, the model-view loaded with `view`; every ball of `balls` on the table drawn with
    /// "ballNumber" = its number and "affected" = 0, then the objects of `scene` (when given)
    /// with "ballNumber" = -1; afterwards the matrix restored, no program forced or in use and
    /// framebuffer 0 bound.
    void renderBallPass(const std::array<float, 16>& view, const std::array<float, 16>& cameraFull,
                        const std::array<float, 9>& rotation, const BilliardsBallsetGfx& balls, Escena* scene);

    /// Texture 0 (the balls' depth texture): the drawn surface's distance from the camera (r),
    /// "affected" (g), 1 in alpha where something was drawn; texture 1 (their position texture):
    /// its world position (rgb) and ball number (a, -1 for no ball).
    std::array<std::unique_ptr<TexturaGL>, 2> textures;
    std::unique_ptr<ShaderProgram> program;
};
