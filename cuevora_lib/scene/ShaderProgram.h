// The GLSL program builder: a shader description (ShaderInfo) becomes a linked program. Each
// stage's source is assembled in a fixed order: "#version", the lighting preamble of lit
// programs, the ambient defaults and global constants with the stage's own defines, the shared
// files of "../data/common/shaders/", the description's includes and its own file, with
// "#include" lines expanded from disk (a nesting limit and a guard against files that include
// themselves). After linking, samplers take units 0, 1, ... and parameters their values.
// Graphics thread only, with a current GL context; GL stays out of this header.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/ShaderInfo.h"

/// A link that failed; the build reports it as "Error linking shader: " + the vertex path.
class ShaderLinking : public std::runtime_error {
public:
    ShaderLinking() : std::runtime_error("Shader linking error") {}
};

/// The folder of the shared shader sources.
inline constexpr const char* kSharedShaderFolder = "../data/common/shaders/";

/// Highest number of lit lights a program can take shadow maps for (units 7 to 16).
inline constexpr int kMaxShadowMapLights = 10;
/// First texture unit of the lights' shadow maps.
inline constexpr int kFirstShadowMapUnit = 7;
/// Deepest nesting of "#include" lines.
inline constexpr int kMaxIncludeDepth = 32;
/// Most files one source expands, itself included and every include of a file counted again.
inline constexpr int kMaxIncludedFiles = 256;

struct ShaderSources;

class ShaderProgram {
public:
    /// An empty program (id 0): it links nothing and makes no program current.
    ShaderProgram() = default;
    /// An empty program, then build(info).
    explicit ShaderProgram(const ShaderInfo& info);

    /// Assembles, compiles and links `info` and sets its samplers and parameters. Returns true
    /// or throws: "Error compiling shader <path>: <log>\n", "Error linking shader: <vertex
    /// path>", "Error compiling <name> (<vertex path>, <fragment path>) shader" when a source
    /// reads no bytes, "Error loading geometry shader", or a clear error for an include cycle
    /// or runaway includes, or a lit program built for more lights than there are shadow-map units. The
    /// program keeps no shader objects: they are deleted once linked. The GL program of an
    /// earlier build is not released.
    bool build(const ShaderInfo& info);
    /// As build(), but a program built this way for the same assembled sources, samplers and
    /// parameters that still stands in the current context is held rather than built again: on
    /// a software renderer every linked program keeps its compiled code, and many widgets and
    /// panels draw with one description. Only for holders that set every uniform that differs
    /// between them at each bind. The GL program goes with the release() of its last holder.
    /// Without object labels (to tell a program of the current context from one of a context
    /// gone since) it builds as build() does.
    bool buildShared(const ShaderInfo& info);
    /// Makes the program current and returns true, unless a forced program is set or the id is
    /// -1 (then false, nothing changed). An empty program makes no program current.
    bool use() const;
    /// Empties the define lists and, when built, deletes the program (a shared one only with its
    /// last holder); the id becomes 0.
    void release();
    /// Uploads `param` to the uniform of its name by kind; a name the program lacks is skipped.
    void setUniform(const ShaderParam& param) const;
    /// The stage description at `index`, or, past the end, the default one (empty names,
    /// sampler2D, uv layer 1).
    TextureStageDescription getStageDescription(std::size_t index) const;

    /// The GL program name; 0 while empty.
    int getId() const { return id; }
    /// The description it was built from (null while never built).
    const std::shared_ptr<const ShaderInfo>& getDescription() const { return description; }
    const std::vector<TextureStageDescription>& getStageDescriptions() const { return stageDescriptions; }

    /// One bit per light of the global light list: whether that light reaches the object this
    /// program draws (set before the build; read by the lighting preamble).
    std::vector<bool> activeLights;
    /// Copies of the description's define lists, made at build time.
    std::vector<ShaderDefine> vertexDefines;
    std::vector<ShaderDefine> fragmentDefines;
    std::vector<ShaderDefine> geometryDefines;

private:
    struct Compartido;
    bool construir(const ShaderInfo& info, const ShaderSources& sources);
    /// Keeps what a built program answers about its description: the description, its stages
    /// and copies of its define lists.
    void tomarDescripcion(const ShaderInfo& info);

    int id = 0;
    std::shared_ptr<const ShaderInfo> description;
    std::vector<TextureStageDescription> stageDescriptions;
    /// The shared program this one holds (null for one of its own); copies hold it too.
    std::shared_ptr<Compartido> compartido_;
};

/// The assembled source of each stage of a description, before compiling.
struct ShaderSources {
    std::string vertex;
    std::string fragment;
    std::string geometry;  ///< empty without a geometry stage
    /// Bytes read of each stage's own source file (its includes counted); 0 when missing.
    std::uint64_t vertexBytes = 0;
    std::uint64_t fragmentBytes = 0;
    std::uint64_t geometryBytes = 0;
};

/// Assembles the stages of `info` in the build's order for a program whose light mask is
/// `activeLights` (no GL).
ShaderSources assembleShaderSources(const ShaderInfo& info, const std::vector<bool>& activeLights);

/// The GLSL line of a constant, without line end: "const vec3 NAME value", "const vec4 ...",
/// "const float ...", "#define NAME value" (" value" only when there is one). Throws
/// "CGConstante type not valid" for another kind.
std::string writeShaderConstant(const ShaderDefine& define);
/// Writes one stage's constants, each followed by "\n": the ambient defaults that neither the
/// global constants nor `stageDefines` name, every global constant, then `stageDefines`.
void writeShaderConstants(const std::vector<ShaderDefine>& stageDefines, std::ostream& out);
/// Writes the lighting preamble for `activeLights`: NUM_LIGHTS (the global light count, at
/// least 2), LIGHTS, the lucesActivas array and LIGHT_1 ... LIGHT_n.
void writeLightingPreamble(const std::vector<bool>& activeLights, std::ostream& out);
/// Appends the source file at `path` (or its enciphered twin) with its "#include" lines
/// expanded relative to the including file's folder, each line followed by "\n". Returns the
/// bytes read, included files counted; 0 when the file is missing. Throws when an include
/// leads back to a file being read, nests deeper than kMaxIncludeDepth or would make the
/// expansion read more than kMaxIncludedFiles files.
std::uint64_t readShaderSource(const std::string& path, std::ostream& out);

/// Makes `program` current for its own lifetime when no program is current, and none current
/// again at its end; leaves a current program alone. For uniforms set outside drawing.
class ProgramaActivo {
public:
    explicit ProgramaActivo(const ShaderProgram& program);
    ~ProgramaActivo();
    ProgramaActivo(const ProgramaActivo&) = delete;
    ProgramaActivo& operator=(const ProgramaActivo&) = delete;

private:
    bool activado_ = false;
};
