// Shader description files (".shd"): an XML document that names a GLSL program, its version,
// whether it takes the dynamic lights and their shadow maps, its vertex, fragment and optional
// geometry source files with their include files, macros, texture stages (samplers) and uniform
// parameters with their values. ShaderInfo is the parsed form; ShaderProgram builds it. The
// process-wide shader constants that every build writes into its sources are changed through
// ShaderInfo's static define operations (ShaderGlobals.h holds the lists).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

/// A parse error of a shader description: "Error parsing " + file + " shader file", followed by
/// ": " + detail when there is one. `file` is the description's path or the section ("vertex",
/// "fragment", "geometry") where the error lies.
class ExceptionParsing : public std::runtime_error {
public:
    ExceptionParsing(const std::string& file, const std::string& detail);
};

/// One constant or macro written into a stage's source.
struct ShaderDefine {
    /// How it is written: 1 const vec3, 2 const vec4, 3 const float, 5 #define.
    enum Kind : int { kVec3 = 1, kVec4 = 2, kFloat = 3, kMacro = 5 };
    int kind = kMacro;
    std::string name;
    /// What follows the name ("= vec3(0.1, 0.2, 0.3);" for a constant, the macro's text).
    std::string value;

    bool operator==(const ShaderDefine&) const = default;
};

/// One sampler of a program's fragment stage.
struct TextureStageDescription {
    enum SamplerType : int { kSampler1D = 0, kSampler2D = 1, kSamplerCube = 2 };
    std::string name;         ///< the sampler uniform's name
    std::string description;  ///< free text from the file
    int samplerType = kSampler2D;
    int uvLayer = 1;          ///< texture-coordinate set, counted from 1

    bool operator==(const TextureStageDescription&) const = default;
};

/// A typed uniform value.
struct ShaderParam {
    /// 0 float, 1 int, 2 vec2, 3 vec3, 4 vec4; 5, 6, 7 are 2x2, 3x3, 4x4 float matrices, which
    /// the program can upload but description files do not produce.
    enum Kind : int { kFloat = 0, kInt = 1, kVec2 = 2, kVec3 = 3, kVec4 = 4, kMat2 = 5, kMat3 = 6, kMat4 = 7 };
    std::string name;
    int kind = kFloat;
    /// The values; the kind uses the first 1 to 16. An int keeps its number in the first slot.
    std::array<float, 16> values{};
};

/// The value of a boolean attribute of a description element.
enum class BoolAttribute { kAbsent, kSet, kNotBoolean };

/// Reads `attribute` of `element` as a boolean: an integer above 0 or "true" is true, 0 or
/// "false" is false; `value` is written only then (kSet). Any other text and a negative
/// integer leave `value` as it was (kNotBoolean).
BoolAttribute parseBoolAttribute(const tinyxml2::XMLElement& element, const char* attribute, bool& value);

class ShaderInfo {
public:
    /// Reads and parses the description at `path` (a game path; when only its enciphered twin
    /// path + "x" exists, the twin is read). Source paths become the description's folder + "\"
    /// + the file name given. Throws ExceptionParsing (or "Macro without attribute 'name'") and
    /// leaves nothing behind on failure.
    explicit ShaderInfo(const std::string& path);
    /// An empty description (no sources); for programs built in code and tests.
    ShaderInfo() = default;

    bool dyn_ilum = false;  ///< takes the dynamic lights (lighting preamble and sources)
    bool shadows = false;   ///< takes the lights' shadow maps
    std::string name;
    std::string vertexPath;
    std::string fragmentPath;
    std::string geometryPath;  ///< empty without a geometry stage
    bool usesTime = false;     ///< a parameter is named "time"
    std::vector<ShaderDefine> vertexDefines;
    std::vector<ShaderDefine> fragmentDefines;
    std::vector<ShaderDefine> geometryDefines;
    std::string glslVersion = "120";
    /// Include files as written, relative to the folder of their stage's source file.
    std::vector<std::string> vertexIncludes;
    std::vector<std::string> fragmentIncludes;
    std::vector<std::string> geometryIncludes;
    std::vector<TextureStageDescription> textureStages;
    std::vector<ShaderParam> params;

    /// The vertex section: its file, includes and macros. Throws ExceptionParsing("vertex").
    void parseVertex(const tinyxml2::XMLElement* vertex);
    /// The fragment section: file, texture stages, parameters, includes and macros.
    void parseFragment(const tinyxml2::XMLElement* fragment);
    /// The geometry section (may be null: no geometry stage): file and includes.
    void parseGeometry(const tinyxml2::XMLElement* geometry);
    /// Appends the `macro` children of `element` to `defines` as kind-5 defines; throws
    /// "Macro without attribute 'name'".
    static void parseMacros(const tinyxml2::XMLElement& element, std::vector<ShaderDefine>& defines);

    /// Sets the global constant `name` to `value` of `kind`: appended when new, its value
    /// replaced when it exists with the same kind; false, nothing changed, when it exists with
    /// another kind. Values are cut to 255 characters.
    static bool storeDefine(const std::string& name, const std::string& value, int kind);
    /// A const vec3 global constant: "= vec3(x, y, z);" with six decimals.
    static bool setDefineVec3(const std::string& name, float x, float y, float z);
    /// A const float global constant: "= v;" with six decimals.
    static bool setDefineFloat(const std::string& name, float value);
    /// A global #define with `value` as its text.
    static bool setDefine(const std::string& name, const std::string& value);
    /// Removes the first global constant named `name`, if any.
    static void removeDefine(const std::string& name);
    /// On: defines USE_GAMMA_SPACE_IN_LIGHTMAPS (empty value); off: removes it.
    static void setDefines(bool on);

private:
    void parseDocument(const std::string& path, const std::string& text);
};
