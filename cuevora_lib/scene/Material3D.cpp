#include "scene/Material3D.h"

#include "foundation/TextUtils.h"
#include "platform/Clock.h"
#include "scene/PublishedCamera.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/Texturas.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Materials are made on one thread at a time (static initialisation, then the GL thread).
int nextIdentity = 0;

int cubeSizeForQuality(int quality) {
    const int p = static_cast<int>(std::pow(2.0, 4 - quality));
    return 128 / std::clamp(p, 1, 128);
}

}  // namespace

Material3D::Material3D(bool isTransparent)
    : reflectionCubeSize(cubeSizeForQuality(renderQuality().reflectionTextureQuality)),
      transparent(isTransparent),
      identity(nextIdentity++) {}

int Material3D::location(const char* uniform) const {
    const int forced = forcedShaderProgram();
    const int target = forced != -1 ? forced : program.getId();
    if (target <= 0) return -1;
    return glGetUniformLocation(static_cast<GLuint>(target), uniform);
}

int Material3D::cachedLocation(int& cache, const char* uniform) const {
    if (forcedShaderProgram() != -1) return location(uniform);
    if (cache == -2) cache = location(uniform);
    return cache;
}

void Material3D::bind(const float* cameraRotation) {
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    activeUnitAtBind = active;
    for (const std::shared_ptr<TextureStage>& stage : stages) {
        if (stage->kind == TextureStage::kReflection) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage->unit - 1));
        glBindTexture(GL_TEXTURE_2D, stage->textureName != -1 ? static_cast<GLuint>(stage->textureName) : 0);
    }
    if (forcedShaderProgram() == -1 && program.getId() != -1) program.use();

    if (const int at = cachedLocation(diffuseLocation, "factorDiffuse"); at != -1)
        glUniform3f(at, static_cast<float>(diffuse[0]), static_cast<float>(diffuse[1]), static_cast<float>(diffuse[2]));
    if (const int at = cachedLocation(opacLocation, "opac"); at != -1) glUniform1f(at, opacity);
    if (program.getDescription() && program.getDescription()->usesTime) {
        if (const int at = location("time"); at != -1)
            glUniform1f(at, static_cast<float>(platform::programClockMs()) * 0.001f);
    }

    blendAtBind = glIsEnabled(GL_BLEND) == GL_TRUE;
    colorMaterialAtBind = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    alphaTestAtBind = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
    boundTransparent = transparent;
    if (transparent) {
        if (!colorMaterialAtBind) glEnable(GL_COLOR_MATERIAL);
        if (!blendAtBind) glEnable(GL_BLEND);
        if (!alphaTestAtBind) glEnable(GL_ALPHA_TEST);
    } else {
        if (colorMaterialAtBind) glDisable(GL_COLOR_MATERIAL);
        if (blendAtBind) glDisable(GL_BLEND);
        if (alphaTestAtBind) glDisable(GL_ALPHA_TEST);
    }

    bindCubeMaps();
    if (cameraRotation) {
        if (const int at = cachedLocation(cameraLocation, "matrixCamera"); at != -1)
            glUniformMatrix3fv(at, 1, GL_FALSE, cameraRotation);
    }
    if (const int at = location("matrixCameraFull"); at != -1)
        glUniformMatrix4fv(at, 1, GL_FALSE, publishedCamera().cameraToWorld.data());

    const std::size_t lights = shaderLights().size();
    if (lights == 0) return;
    const ShaderLightStaging& staging = shaderLightStaging();
    const auto count = [lights](const std::vector<float>& values, std::size_t perLight) {
        return static_cast<GLsizei>(std::min(lights, values.size() / perLight));
    };
    if (const int at = cachedLocation(shadowMatrixLocation, "matrixTextureShadow"); at != -1 && count(staging.shadowMatrices, 16) > 0)
        glUniformMatrix4fv(at, count(staging.shadowMatrices, 16), GL_FALSE, staging.shadowMatrices.data());
    if (const int at = location("lg_spotInner"); at != -1 && count(staging.spotInner, 1) > 0)
        glUniform1fv(at, count(staging.spotInner, 1), staging.spotInner.data());
    if (const int at = location("lg_spotOuter"); at != -1 && count(staging.spotOuter, 1) > 0)
        glUniform1fv(at, count(staging.spotOuter, 1), staging.spotOuter.data());
    if (const int at = location("lg_diffuse"); at != -1 && count(staging.diffuse, 4) > 0)
        glUniform4fv(at, count(staging.diffuse, 4), staging.diffuse.data());
}

void Material3D::unbind() {
    if (forcedShaderProgram() == -1) glUseProgram(0);
    if (boundTransparent) {
        boundTransparent = false;
        if (!blendAtBind) glDisable(GL_BLEND);
        if (!alphaTestAtBind) glDisable(GL_ALPHA_TEST);
        if (!colorMaterialAtBind) glDisable(GL_COLOR_MATERIAL);
    } else {
        if (blendAtBind) glEnable(GL_BLEND);
        if (alphaTestAtBind) glEnable(GL_ALPHA_TEST);
        if (colorMaterialAtBind) glEnable(GL_COLOR_MATERIAL);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(static_cast<GLenum>(activeUnitAtBind));
}

void Material3D::bindCubeMaps() const {
    for (const std::shared_ptr<TextureStage>& stage : stages) {
        if (stage->kind != TextureStage::kReflection || stage->textureName == -1) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage->unit - 1));
        glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(stage->textureName));
    }
}

void Material3D::nuevaIdentidad() { identity = nextIdentity++; }

bool Material3D::addTextureStage(const std::shared_ptr<TextureStage>& stage) {
    const auto after = std::find_if(stages.begin(), stages.end(),
                                    [&](const std::shared_ptr<TextureStage>& s) { return s->unit > stage->unit; });
    stages.insert(after, stage);
    return true;
}

bool Material3D::addTextureFromFile(const std::string& fileName, const std::shared_ptr<TextureStage>& stage,
                                    const std::string& expectedMd5) {
    if (fileName.empty()) return false;
    if (loadTexture(utf8ToWide(fileName), stage, expectedMd5)) addTextureStage(stage);
    return true;
}

void Material3D::removeTextureStage(int unit) {
    auto release = [](const std::shared_ptr<TextureStage>& stage) {
        if (stage->textureName != -1) textureCacheRelease(stage->textureName);
        stage->textureName = -1;
    };
    if (unit == -1) {
        for (const std::shared_ptr<TextureStage>& stage : stages) release(stage);
        stages.clear();
        return;
    }
    std::erase_if(stages, [&](const std::shared_ptr<TextureStage>& stage) {
        if (stage->unit != unit) return false;
        release(stage);
        return true;
    });
}

TextureStage& Material3D::getTextureStage(int index) const {
    for (const std::shared_ptr<TextureStage>& stage : stages)
        if (stage->unit == index + 1) return *stage;
    throw std::runtime_error("Texture stage " + std::to_string(index) + " not found.");
}

bool Material3D::replaceTextureStage(const TextureStage& replacement) {
    bool found = false;
    for (const std::shared_ptr<TextureStage>& stage : stages) {
        if (stage->unit != replacement.unit) continue;
        *stage = replacement;
        found = true;
    }
    return found;
}

void Material3D::shareCubeMapFrom(const Material3D& other) {
    const auto reflection = [](const std::vector<std::shared_ptr<TextureStage>>& list) {
        const auto found = std::find_if(list.begin(), list.end(), [](const std::shared_ptr<TextureStage>& s) {
            return s->kind == TextureStage::kReflection;
        });
        return found != list.end() ? found->get() : nullptr;
    };
    const TextureStage* theirs = reflection(other.stages);
    TextureStage* mine = reflection(stages);
    if (!theirs || !mine) return;
    reflectionCubeSize = other.reflectionCubeSize;
    if (mine->textureName == theirs->textureName) return;
    if (mine->textureName != -1) textureCacheRelease(mine->textureName);
    mine->height = theirs->height;
    mine->width = theirs->width;
    mine->textureName = theirs->textureName;
    mine->minimumSize = theirs->minimumSize;
    mine->kind = theirs->kind;
    if (mine->textureName != -1) textureCacheRetain(mine->textureName);
}
