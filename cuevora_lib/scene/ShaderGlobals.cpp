#include "scene/ShaderGlobals.h"

// GCC 12 reports std::function members inside <regex> as maybe used uninitialised (a false
// positive of its optimiser); the warning says nothing about this file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <regex>
#include <utility>

namespace {

std::vector<ShaderDefine>& defaultsList() {
    static std::vector<ShaderDefine> defaults;
    return defaults;
}

const std::regex& includePattern() {
    static const std::regex pattern("^[ ]*#[ ]*include[ ]+[\"<](.*)[\">].*", std::regex::ECMAScript);
    return pattern;
}

struct UniformType {
    const char* name;
    int kind;
};

constexpr UniformType kUniformTypes[] = {
    {"float", ShaderParam::kFloat}, {"int", ShaderParam::kInt},   {"vec2", ShaderParam::kVec2},
    {"vec3", ShaderParam::kVec3},   {"vec4", ShaderParam::kVec4},
};

int forcedProgram = -1;

std::vector<std::shared_ptr<Luz>>& lightList() {
    static std::vector<std::shared_ptr<Luz>> lights;
    return lights;
}

}  // namespace

void initShaderTables() {
    globalShaderConstants();
    defaultShaderConstants();
    includePattern();
    lightList();
    shaderLightStaging();
}

std::vector<ShaderDefine>& globalShaderConstants() {
    static std::vector<ShaderDefine> constants;
    return constants;
}

const std::vector<ShaderDefine>& defaultShaderConstants() {
    static const bool made = [] {
        setAmbientDefaults();
        return true;
    }();
    (void)made;
    return defaultsList();
}

void setAmbientDefaults() {
    std::vector<ShaderDefine>& defaults = defaultsList();
    defaults.clear();
    for (const char* name : {"AMBIENT", "AMBIENT_TABLE", "CLOTH_COLOR", "clothTopColor"})
        defaults.push_back({ShaderDefine::kVec3, name, " = vec3(0.5);"});
}

int uniformTypeFromName(const std::string& type) {
    for (const UniformType& entry : kUniformTypes)
        if (type == entry.name) return entry.kind;
    return -1;
}

bool matchShaderInclude(const std::string& line, std::string& file) {
    // Most lines are no include: a plain search spares them the pattern.
    if (line.find("include") == std::string::npos) return false;
    std::smatch match;
    if (!std::regex_search(line, match, includePattern())) return false;
    file = match[1].str();
    return true;
}

int forcedShaderProgram() { return forcedProgram; }

void setForcedShaderProgram(int program) { forcedProgram = program; }

const std::vector<std::shared_ptr<Luz>>& shaderLights() { return lightList(); }

ShaderLightStaging& shaderLightStaging() {
    static ShaderLightStaging staging;
    return staging;
}

void setShaderLights(std::vector<std::shared_ptr<Luz>> lights) {
    lightList() = std::move(lights);
    ShaderLightStaging& staging = shaderLightStaging();
    staging = ShaderLightStaging{};
    const std::size_t n = lightList().size();
    if (n == 0) return;
    staging.shadowMatrices.assign(16 * n, 0.0f);
    staging.diffuse.assign(4 * n, 0.0f);
    staging.direction.assign(3 * n, 0.0f);
    staging.spotInner.assign(n, 0.0f);
    staging.spotOuter.assign(n, 0.0f);
}
