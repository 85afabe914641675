#include "scene/ShaderInfo.h"

#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "platform/Paths.h"
#include "scene/ShaderGlobals.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr std::size_t kMaxDefineValue = 255;

bool endsWithX(const std::string& path) { return !path.empty() && path.back() == 'x'; }

std::string readPlainFile(const std::string& path, bool& ok) {
    ByteVector bytes;
    ok = readWholeFile(path, bytes) >= 0;
    return std::string(bytes.begin(), bytes.end());
}

std::string readTwin(const std::string& path, bool& ok) {
    std::ostringstream plain;
    ok = readEncryptedFile(path, plain) >= 0;
    return plain.str();
}

// The description's text, from the file itself or its enciphered twin.
std::string readDescription(const std::string& path) {
    bool ok = false;
    std::string text;
    if (fileExists(path)) {
        text = endsWithX(path) ? readTwin(path, ok) : readPlainFile(path, ok);
        if (!ok) throw ExceptionParsing(path, "");
        return text;
    }
    if (endsWithX(path)) throw ExceptionParsing(path + "x", "");
    const std::string twin = path + "x";
    if (!fileExists(twin)) throw ExceptionParsing(path, "");
    text = readTwin(twin, ok);
    if (!ok) throw ExceptionParsing(path, "");
    return text;
}

// A required attribute's text; throws ExceptionParsing(section) when it is missing.
std::string requiredAttribute(const tinyxml2::XMLElement& element, const char* name, const std::string& section) {
    const char* value = element.Attribute(name);
    if (value == nullptr) throw ExceptionParsing(section, "");
    return value;
}

std::string optionalAttribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? value : "";
}

void parseIncludes(const tinyxml2::XMLElement& section, std::vector<std::string>& includes) {
    for (const tinyxml2::XMLElement* include = section.FirstChildElement("include"); include;
         include = include->NextSiblingElement("include")) {
        const std::string file = optionalAttribute(*include, "file");
        if (!file.empty()) includes.push_back(file);
    }
}

TextureStageDescription parseTextureStage(const tinyxml2::XMLElement& tstage) {
    TextureStageDescription stage;
    stage.name = optionalAttribute(tstage, "name");
    stage.description = optionalAttribute(tstage, "desc");
    const std::string type = optionalAttribute(tstage, "type");
    if (type.empty() || type == "sampler2D") stage.samplerType = TextureStageDescription::kSampler2D;
    else if (type == "sampler1D") stage.samplerType = TextureStageDescription::kSampler1D;
    else if (type == "samplerCube") stage.samplerType = TextureStageDescription::kSamplerCube;
    else throw ExceptionParsing("fragment", "texture type \"" + type + "\" unsupported");
    if (const char* layer = tstage.Attribute("uvLayer")) {
        int value = 1;
        if (std::sscanf(layer, "%d", &value) == 1) stage.uvLayer = value;
    }
    if (stage.uvLayer < 1) throw ExceptionParsing("fragment", "uvLayer < 1");
    return stage;
}

ShaderParam parseParam(const tinyxml2::XMLElement& param) {
    ShaderParam result;
    result.name = optionalAttribute(param, "name");
    const std::string type = optionalAttribute(param, "type");
    result.kind = type.empty() ? static_cast<int>(ShaderParam::kFloat) : uniformTypeFromName(type);
    if (result.kind < 0) throw ExceptionParsing("fragment", "uniform type \"" + type + "\" unsupported");
    const std::string value = optionalAttribute(param, "value");
    // Numbers the value lacks stay 0.
    float* v = result.values.data();
    switch (result.kind) {
    case ShaderParam::kInt: {
        int number = 0;
        std::sscanf(value.c_str(), "%d", &number);
        v[0] = static_cast<float>(number);
        break;
    }
    case ShaderParam::kVec2: std::sscanf(value.c_str(), "%f %f", &v[0], &v[1]); break;
    case ShaderParam::kVec3: std::sscanf(value.c_str(), "%f %f %f", &v[0], &v[1], &v[2]); break;
    case ShaderParam::kVec4: std::sscanf(value.c_str(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]); break;
    default: std::sscanf(value.c_str(), "%f", &v[0]); break;
    }
    return result;
}

// "%f" of each value, as the C library writes it.
std::string formatFloats(const char* format, float a, float b = 0, float c = 0) {
    char text[kMaxDefineValue + 1];
    std::snprintf(text, sizeof text, format, static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
    return text;
}

}  // namespace

ExceptionParsing::ExceptionParsing(const std::string& file, const std::string& detail)
    : std::runtime_error("Error parsing " + file + " shader file" + (detail.empty() ? "" : ": " + detail)) {}

BoolAttribute parseBoolAttribute(const tinyxml2::XMLElement& element, const char* attribute, bool& value) {
    const char* text = element.Attribute(attribute);
    if (text == nullptr) return BoolAttribute::kAbsent;
    if (std::strcmp(text, "true") == 0) {
        value = true;
        return BoolAttribute::kSet;
    }
    if (std::strcmp(text, "false") == 0) {
        value = false;
        return BoolAttribute::kSet;
    }
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || (end && *end != '\0') || errno != 0 || number < 0) return BoolAttribute::kNotBoolean;
    value = number > 0;
    return BoolAttribute::kSet;
}

ShaderInfo::ShaderInfo(const std::string& path) { parseDocument(path, readDescription(path)); }

void ShaderInfo::parseDocument(const std::string& path, const std::string& text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) throw ExceptionParsing(path, "");
    const tinyxml2::XMLElement* shader = document.FirstChildElement("shader");
    if (shader == nullptr) throw ExceptionParsing(path, "");

    parseBoolAttribute(*shader, "dyn_ilum", dyn_ilum);
    parseBoolAttribute(*shader, "shadows", shadows);
    name = requiredAttribute(*shader, "name", path);
    glslVersion = optionalAttribute(*shader, "glslVersion");
    if (glslVersion.empty()) glslVersion = "120";

    std::vector<ShaderDefine> shared;
    parseMacros(*shader, shared);
    vertexDefines = shared;
    fragmentDefines = shared;
    geometryDefines = shared;

    parseVertex(shader->FirstChildElement("vertex"));
    parseFragment(shader->FirstChildElement("fragment"));
    parseGeometry(shader->FirstChildElement("geometry"));

    const std::string folder = getFolderOfPath(path);
    fragmentPath = folder + "\\" + fragmentPath;
    vertexPath = folder + "\\" + vertexPath;
    if (!geometryPath.empty()) {
        geometryPath = folder + "\\" + geometryPath;
        vertexDefines.push_back({ShaderDefine::kMacro, "GEOMETRY_SHADER_ENABLED", ""});
        fragmentDefines.push_back({ShaderDefine::kMacro, "GEOMETRY_SHADER_ENABLED", ""});
    }
}

void ShaderInfo::parseVertex(const tinyxml2::XMLElement* vertex) {
    if (vertex == nullptr) throw ExceptionParsing("vertex", "");
    try {
        vertexPath = requiredAttribute(*vertex, "file", "vertex");
        parseIncludes(*vertex, vertexIncludes);
        parseMacros(*vertex, vertexDefines);
    } catch (const std::exception&) {
        throw ExceptionParsing("vertex", "");
    }
}

void ShaderInfo::parseFragment(const tinyxml2::XMLElement* fragment) {
    if (fragment == nullptr) throw ExceptionParsing("fragment", "");
    fragmentPath = requiredAttribute(*fragment, "file", "fragment");
    for (const tinyxml2::XMLElement* t = fragment->FirstChildElement("tstage"); t; t = t->NextSiblingElement("tstage"))
        textureStages.push_back(parseTextureStage(*t));
    textureStages.shrink_to_fit();
    for (const tinyxml2::XMLElement* p = fragment->FirstChildElement("param"); p; p = p->NextSiblingElement("param")) {
        params.push_back(parseParam(*p));
        if (params.back().name == "time") usesTime = true;
    }
    parseIncludes(*fragment, fragmentIncludes);
    parseMacros(*fragment, fragmentDefines);
}

void ShaderInfo::parseGeometry(const tinyxml2::XMLElement* geometry) {
    if (geometry == nullptr) return;
    try {
        geometryPath = requiredAttribute(*geometry, "file", "geometry");
        parseIncludes(*geometry, geometryIncludes);
    } catch (const std::exception&) {
        throw ExceptionParsing("geometry", "");
    }
}

void ShaderInfo::parseMacros(const tinyxml2::XMLElement& element, std::vector<ShaderDefine>& defines) {
    for (const tinyxml2::XMLElement* macro = element.FirstChildElement("macro"); macro;
         macro = macro->NextSiblingElement("macro")) {
        const char* macroName = macro->Attribute("name");
        if (macroName == nullptr) throw std::runtime_error("Macro without attribute 'name'");
        const char* text = macro->GetText();
        defines.push_back({ShaderDefine::kMacro, macroName, text ? text : ""});
    }
}

bool ShaderInfo::storeDefine(const std::string& defineName, const std::string& value, int kind) {
    std::vector<ShaderDefine>& constants = globalShaderConstants();
    const std::string stored = value.substr(0, kMaxDefineValue);
    auto found = std::find_if(constants.begin(), constants.end(),
                              [&](const ShaderDefine& d) { return d.name == defineName; });
    if (found == constants.end()) {
        constants.push_back({kind, defineName, stored});
        return true;
    }
    if (found->kind != kind) return false;
    found->value = stored;
    return true;
}

bool ShaderInfo::setDefineVec3(const std::string& defineName, float x, float y, float z) {
    return storeDefine(defineName, formatFloats("= vec3(%f, %f, %f);", x, y, z), ShaderDefine::kVec3);
}

bool ShaderInfo::setDefineFloat(const std::string& defineName, float value) {
    return storeDefine(defineName, formatFloats("= %f;", value), ShaderDefine::kFloat);
}

bool ShaderInfo::setDefine(const std::string& defineName, const std::string& value) {
    return storeDefine(defineName, value, ShaderDefine::kMacro);
}

void ShaderInfo::removeDefine(const std::string& defineName) {
    std::vector<ShaderDefine>& constants = globalShaderConstants();
    auto found = std::find_if(constants.begin(), constants.end(),
                              [&](const ShaderDefine& d) { return d.name == defineName; });
    if (found != constants.end()) constants.erase(found);
}

void ShaderInfo::setDefines(bool on) {
    if (on) setDefine(kGammaLightmapsDefine, "");
    else removeDefine(kGammaLightmapsDefine);
}
