// What one mesh is drawn with: a GLSL program, colour factors and lighting parameters, a
// transparency mode and texture stages kept in ascending unit order. bind makes the material
// current (textures, program, its uniforms, blending state); unbind puts back what bind found.
// Copies share the stages and the GL program and keep the material's identity, which drawing
// code uses to skip binding the same material twice in a row. Destroying a material frees no GL
// object: owners remove its stages (which releases the textures) and release its program.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "scene/ShaderProgram.h"
#include "scene/TextureStage.h"

class Material3D {
public:
    /// A new material with the defaults; it takes the next identity.
    explicit Material3D(bool transparent = false);
    virtual ~Material3D() = default;
    Material3D(const Material3D&) = default;
    Material3D& operator=(const Material3D&) = default;

    /// Binds the 2D stages on their units, makes the program current (unless a pass forces one),
    /// sends "factorDiffuse", "opac", "time" (programs that use it), "matrixCamera" (with
    /// `cameraRotation`: 9 floats, OpenGL column order, or null), "matrixCameraFull" and, with
    /// lights, the per-light arrays; turns GL_BLEND, GL_ALPHA_TEST and GL_COLOR_MATERIAL on for
    /// a transparent material and off for an opaque one; binds the cube maps. While a program is
    /// forced, the values go to that program, looked up by name in it. GL thread only.
    void bind(const float* cameraRotation = nullptr);
    /// Makes no program current (unless one is forced), puts the three capabilities back as
    /// bind found them, sets the colour to opaque white and reactivates the texture unit that
    /// was active at bind.
    void unbind();
    /// Binds every reflection stage that holds a texture on its unit as a cube map.
    void bindCubeMaps() const;

    /// Inserts `stage` after every stage of a unit not above its own. Returns true.
    bool addTextureStage(const std::shared_ptr<TextureStage>& stage);
    /// Loads `fileName` (UTF-8) into `stage` through the texture cache, checked against
    /// `expectedMd5` unless it is empty, and adds the stage when it loaded. False for an empty
    /// name; true otherwise, loaded or not.
    bool addTextureFromFile(const std::string& fileName, const std::shared_ptr<TextureStage>& stage,
                            const std::string& expectedMd5 = "");
    /// Releases the textures of the stages of `unit` (-1: every stage) through the texture
    /// cache and removes those stages. A released stage holds no texture any more, also in the
    /// copies that share it.
    void removeTextureStage(int unit);
    /// The stage on unit `index` + 1; throws "Texture stage <index> not found.".
    TextureStage& getTextureStage(int index) const;
    /// Copies every field of `stage` into each stage of the same unit (no texture reference is
    /// taken or released); true when one was found.
    bool replaceTextureStage(const TextureStage& stage);
    /// Makes this material's first reflection stage use the cube map of `other`'s first
    /// reflection stage (and its cube size). The shared map is referenced once more, so that it
    /// lives until both materials release it.
    void shareCubeMapFrom(const Material3D& other);

    const std::vector<std::shared_ptr<TextureStage>>& getTextureStages() const { return stages; }
    int getIdentity() const { return identity; }
    /// Gives the material the next identity: a copy that will be drawn differently from its
    /// source (a program of its own) must not be taken for it.
    void nuevaIdentidad();

    ShaderProgram program;
    float reflectionFactor = 0.2f;
    int reflectionCubeSize = 128;  ///< 128 at reflection quality 4 down to 8 at quality 0
    float fresnel = 0.0f;
    float fresnelPower = 0.0f;
    std::array<double, 3> ambient{1, 1, 1};
    std::array<double, 3> diffuse{1, 1, 1};
    std::array<double, 3> specular{1, 1, 1};
    double gloss = 0.0;           ///< the scene loader sets it; 0 for materials made in code
    double shineStrength = 0.0;   ///< the scene loader sets it; 0 for materials made in code
    double emit = 0.0;
    float opacity = 1.0f;
    bool transparent = false;
    std::string name;

private:
    /// The location of `uniform`: from the forced program while one is set (looked up each time),
    /// else from the material's program, looked up once into `cache` (-2: not yet).
    int cachedLocation(int& cache, const char* uniform) const;
    /// The location of `uniform` in the program that receives the values, looked up now.
    int location(const char* uniform) const;

    int identity;
    std::vector<std::shared_ptr<TextureStage>> stages;
    mutable int opacLocation = -2;
    mutable int cameraLocation = -2;
    mutable int shadowMatrixLocation = -2;
    mutable int diffuseLocation = -2;
    bool boundTransparent = false;
    int activeUnitAtBind = 0;
    bool blendAtBind = false;
    bool colorMaterialAtBind = false;
    bool alphaTestAtBind = false;
};
