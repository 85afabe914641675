#include "scene/ShaderProgram.h"

#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "platform/Paths.h"
#include "scene/ShaderGlobals.h"

#include <GL/glew.h>

#include <algorithm>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

namespace {

bool namedIn(const std::vector<ShaderDefine>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const ShaderDefine& d) { return d.name == name; });
}

// One expansion of a source: the files being read, outermost first, as resolved absolute paths
// (the cycle check), and the files read so far, every include counted again, which bounds the
// expansion however often files include each other.
struct ExpansionFuente {
    std::vector<std::string> open;
    int filesRead = 0;
};

// Reads one source file and expands its includes.
std::uint64_t expandSource(const std::string& path, std::ostream& out, ExpansionFuente& expansion) {
    std::vector<std::string>& open = expansion.open;
    const std::string key = platform::resolvePath(path).string();
    if (std::find(open.begin(), open.end(), key) != open.end())
        throw std::runtime_error("Shader source " + path + " includes itself");
    if (static_cast<int>(open.size()) >= kMaxIncludeDepth)
        throw std::runtime_error("Shader includes nested more than " + std::to_string(kMaxIncludeDepth) +
                                 " deep at " + path);
    if (++expansion.filesRead > kMaxIncludedFiles)
        throw std::runtime_error("Shader source includes more than " + std::to_string(kMaxIncludedFiles) +
                                 " files at " + path);
    std::ostringstream content;
    std::uint64_t count = 0;
    if (!readDataFile(path, content, count)) return 0;

    open.push_back(key);
    const std::string folder = getFolderOfPath(path);
    const std::string text = content.str();
    std::string included;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (matchShaderInclude(line, included)) {
            count += expandSource(folder + "/" + included, out, expansion);
            out << "\n";
        } else {
            out << line << "\n";
        }
        start = end + 1;
    }
    open.pop_back();
    return count;
}

// A compiled shader object of `type`, 0 when GL cannot create one. Throws the compiler's log
// when the source does not compile.
GLuint compileStage(GLenum type, const std::string& source, const std::string& path) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    glDeleteShader(shader);
    throw std::runtime_error("Error compiling shader " + path + ": " + log + "\n");
}

void deleteShaders(std::initializer_list<GLuint> shaders) {
    for (GLuint shader : shaders)
        if (shader != 0) glDeleteShader(shader);
}

// Attaches the stages (vertex, geometry when present, fragment) and links, then detaches and
// deletes the stages either way: a linked program no longer needs them, and a software renderer
// keeps each compiled stage's whole intermediate code (the shared files included) while the
// stage lives. A failed link also deletes the program and throws ShaderLinking.
void linkProgram(GLuint program, GLuint vs, GLuint gs, GLuint fs) {
    glAttachShader(program, vs);
    if (gs != 0) glAttachShader(program, gs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    for (GLuint shader : {vs, gs, fs})
        if (shader != 0) glDetachShader(program, shader);
    deleteShaders({vs, fs, gs});
    if (linked == GL_TRUE) return;
    glDeleteProgram(program);
    throw ShaderLinking();
}

// Restores after the build's uniform set-up: the forced program stays current, or none.
void useForcedOrNone() {
    const int forced = forcedShaderProgram();
    glUseProgram(forced != -1 ? static_cast<GLuint>(forced) : 0);
}

std::string sharedSource(const char* file) { return std::string(kSharedShaderFolder) + file; }

// A lit program takes a shadow-map unit for each light; more lights than units cannot build.
void comprobarLuces(const ShaderInfo& info) {
    const std::size_t lights = shaderLights().size();
    if (info.dyn_ilum && lights > static_cast<std::size_t>(kMaxShadowMapLights))
        throw std::runtime_error("Shader " + info.name + " is lit by " + std::to_string(lights) +
                                 " lights; at most " + std::to_string(kMaxShadowMapLights) + " have shadow-map units");
}

// What makes two builds the same GL program: the assembled stages, the samplers' names and
// kinds (their units follow the order), the parameters' values and the lights given shadow maps.
std::string claveCompartida(const ShaderInfo& info, const ShaderSources& sources) {
    std::ostringstream clave;
    // Every digit of a float, so that parameters apart in any digit never share a program.
    clave.precision(std::numeric_limits<float>::max_digits10);
    clave << sources.vertex.size() << ':' << sources.vertex << sources.fragment.size() << ':' << sources.fragment
          << sources.geometry.size() << ':' << sources.geometry;
    for (const TextureStageDescription& stage : info.textureStages)
        clave << "\nsampler " << stage.name << ' ' << static_cast<int>(stage.samplerType);
    for (const ShaderParam& param : info.params) {
        clave << "\nparam " << param.name << ' ' << static_cast<int>(param.kind);
        for (float v : param.values) clave << ' ' << v;
    }
    clave << "\nlights " << (info.dyn_ilum ? shaderLights().size() : 0);
    return clave.str();
}

// The label of a program's GL object, empty without one.
std::string etiquetaDe(GLuint programa) {
    GLsizei largo = 0;
    char texto[64] = {};
    glGetObjectLabel(GL_PROGRAM, programa, sizeof texto, &largo, texto);
    return std::string(texto, static_cast<std::size_t>(std::max(largo, 0)));
}

}  // namespace

// A program held by every build of one key: its GL name, its key and the label written on the
// GL object, which tells it from a program that took the same name in a later context.
struct ShaderProgram::Compartido {
    GLuint programa = 0;
    std::string clave;
    std::string etiqueta;

    bool sigueEnPie() const { return glIsProgram(programa) == GL_TRUE && etiquetaDe(programa) == etiqueta; }
};

namespace {

// The shared programs by key; an entry lives as long as some holder does.
std::map<std::string, std::weak_ptr<void>>& programasCompartidos() {
    static std::map<std::string, std::weak_ptr<void>> programas;
    return programas;
}

}  // namespace

std::string writeShaderConstant(const ShaderDefine& define) {
    const char* head = nullptr;
    switch (define.kind) {
    case ShaderDefine::kVec3: head = "const vec3"; break;
    case ShaderDefine::kVec4: head = "const vec4"; break;
    case ShaderDefine::kFloat: head = "const float"; break;
    case ShaderDefine::kMacro: head = "#define"; break;
    default: throw std::runtime_error("CGConstante type not valid");
    }
    std::string line = std::string(head) + " " + define.name;
    if (!define.value.empty()) line += " " + define.value;
    return line;
}

void writeShaderConstants(const std::vector<ShaderDefine>& stageDefines, std::ostream& out) {
    const std::vector<ShaderDefine>& globals = globalShaderConstants();
    for (const ShaderDefine& d : defaultShaderConstants())
        if (!namedIn(globals, d.name) && !namedIn(stageDefines, d.name)) out << writeShaderConstant(d) << "\n";
    for (const ShaderDefine& d : globals) out << writeShaderConstant(d) << "\n";
    for (const ShaderDefine& d : stageDefines) out << writeShaderConstant(d) << "\n";
}

void writeLightingPreamble(const std::vector<bool>& activeLights, std::ostream& out) {
    const std::size_t n = std::max<std::size_t>(shaderLights().size(), 2);
    std::vector<bool> flags = activeLights;
    if (flags.size() < n) flags.resize(n, false);
    out << "const int NUM_LIGHTS=" << n << ";\n";
    out << "#define LIGHTS\n";
    out << "bool lucesActivas[NUM_LIGHTS]=bool[NUM_LIGHTS](";
    for (std::size_t i = 0; i < n; ++i) out << (flags[i] ? "true" : "false") << (i + 1 < n ? ", " : ");\n");
    for (std::size_t i = 1; i <= flags.size(); ++i) out << "#define LIGHT_" << i << "\n";
}

std::uint64_t readShaderSource(const std::string& path, std::ostream& out) {
    ExpansionFuente expansion;
    return expandSource(path, out, expansion);
}

ShaderSources assembleShaderSources(const ShaderInfo& info, const std::vector<bool>& activeLights) {
    ShaderSources sources;
    const bool lit = info.dyn_ilum || info.shadows;

    std::ostringstream vertex;
    vertex << "#version " << info.glslVersion << "\n";
    if (info.dyn_ilum) writeLightingPreamble(activeLights, vertex);
    writeShaderConstants(info.vertexDefines, vertex);
    readShaderSource(sharedSource("common.vert"), vertex);
    if (lit) readShaderSource(sharedSource("iluminacion.vert"), vertex);
    const std::string vertexFolder = getFolderOfPath(info.vertexPath);
    for (const std::string& include : info.vertexIncludes) readShaderSource(vertexFolder + "/" + include, vertex);
    sources.vertexBytes = readShaderSource(info.vertexPath, vertex);
    sources.vertex = vertex.str();

    std::ostringstream fragment;
    fragment << "#version " << info.glslVersion << "\n";
    if (info.dyn_ilum) writeLightingPreamble(activeLights, fragment);
    writeShaderConstants(info.fragmentDefines, fragment);
    readShaderSource(sharedSource("common.frag"), fragment);
    if (lit) readShaderSource(sharedSource("iluminacion.frag"), fragment);
    const std::string fragmentFolder = getFolderOfPath(info.fragmentPath);
    for (const std::string& include : info.fragmentIncludes) readShaderSource(fragmentFolder + "/" + include, fragment);
    readShaderSource(sharedSource("textureEditor.frag"), fragment);
    sources.fragmentBytes = readShaderSource(info.fragmentPath, fragment);
    sources.fragment = fragment.str();

    // The geometry stage takes the version, its includes and its own file only.
    if (!info.geometryPath.empty()) {
        std::ostringstream geometry;
        geometry << "#version " << info.glslVersion << "\n";
        const std::string geometryFolder = getFolderOfPath(info.geometryPath);
        for (const std::string& include : info.geometryIncludes)
            readShaderSource(geometryFolder + "/" + include, geometry);
        sources.geometryBytes = readShaderSource(info.geometryPath, geometry);
        sources.geometry = geometry.str();
    }
    return sources;
}

ShaderProgram::ShaderProgram(const ShaderInfo& info) { build(info); }

bool ShaderProgram::build(const ShaderInfo& info) {
    comprobarLuces(info);
    return construir(info, assembleShaderSources(info, activeLights));
}

bool ShaderProgram::buildShared(const ShaderInfo& info) {
    if (glObjectLabel == nullptr || glGetObjectLabel == nullptr) return build(info);
    comprobarLuces(info);
    const ShaderSources sources = assembleShaderSources(info, activeLights);
    std::string clave = claveCompartida(info, sources);
    auto& programas = programasCompartidos();
    if (const auto hallado = programas.find(clave); hallado != programas.end()) {
        auto compartido = std::static_pointer_cast<Compartido>(hallado->second.lock());
        if (compartido && compartido->sigueEnPie()) {
            tomarDescripcion(info);
            id = static_cast<int>(compartido->programa);
            compartido_ = std::move(compartido);
            return true;
        }
    }
    construir(info, sources);
    static unsigned serie = 0;
    auto compartido = std::make_shared<Compartido>();
    compartido->programa = static_cast<GLuint>(id);
    compartido->etiqueta = "shared program " + std::to_string(++serie);
    glObjectLabel(GL_PROGRAM, compartido->programa, -1, compartido->etiqueta.c_str());
    compartido->clave = clave;
    programas[std::move(clave)] = compartido;
    compartido_ = std::move(compartido);
    return true;
}

bool ShaderProgram::construir(const ShaderInfo& info, const ShaderSources& sources) {
    compartido_.reset();
    stageDescriptions.clear();
    const std::size_t lights = shaderLights().size();
    const bool hasGeometry = !info.geometryPath.empty();
    if (hasGeometry && sources.geometryBytes == 0) throw std::runtime_error("Error loading geometry shader");
    const std::string notBuilt =
        "Error compiling " + info.name + " (" + info.vertexPath + ", " + info.fragmentPath + ") shader";
    if (sources.vertexBytes == 0 || sources.fragmentBytes == 0) throw std::runtime_error(notBuilt);

    // Compile and link.
    const GLuint vs = compileStage(GL_VERTEX_SHADER, sources.vertex, info.vertexPath);
    GLuint fs = 0;
    GLuint gs = 0;
    try {
        fs = compileStage(GL_FRAGMENT_SHADER, sources.fragment, info.fragmentPath);
        if (hasGeometry) gs = compileStage(GL_GEOMETRY_SHADER, sources.geometry, info.geometryPath);
    } catch (...) {
        deleteShaders({vs, fs});
        throw;
    }
    const GLuint program = (vs != 0 && fs != 0 && (!hasGeometry || gs != 0)) ? glCreateProgram() : 0;
    if (program == 0) {
        deleteShaders({vs, fs, gs});
        throw std::runtime_error(notBuilt);
    }
    try {
        linkProgram(program, vs, gs, fs);
    } catch (const ShaderLinking&) {
        throw std::runtime_error("Error linking shader: " + info.vertexPath);
    }
    id = static_cast<int>(program);

    // Samplers on units 0, 1, ...; parameters; the shadow maps of lit programs. The program is
    // made current for this even while a forced program is set, so that its own uniforms get
    // the values, and the forced program is made current again afterwards.
    glUseProgram(program);
    for (std::size_t i = 0; i < info.textureStages.size(); ++i) {
        const TextureStageDescription& stage = info.textureStages[i];
        const GLint sampler = glGetUniformLocation(program, stage.name.c_str());
        if (sampler != -1) glUniform1i(sampler, static_cast<GLint>(i));
        if (stage.samplerType == TextureStageDescription::kSampler2D) {
            const GLint hsl = glGetUniformLocation(program, (stage.name + "_hsl").c_str());
            if (hsl != -1) glUniform3f(hsl, -1.0f, -1.0f, -1.0f);
        }
    }
    for (const ShaderParam& param : info.params) setUniform(param);
    if (info.dyn_ilum && lights > 0) {
        const GLint maps = glGetUniformLocation(program, "shadowMaps");
        if (maps != -1) {
            std::vector<GLint> units(lights);
            for (std::size_t i = 0; i < lights; ++i) units[i] = kFirstShadowMapUnit + static_cast<GLint>(i);
            glUniform1iv(maps, static_cast<GLsizei>(lights), units.data());
        }
    }
    useForcedOrNone();

    tomarDescripcion(info);
    return true;
}

void ShaderProgram::tomarDescripcion(const ShaderInfo& info) {
    stageDescriptions = info.textureStages;
    vertexDefines = info.vertexDefines;
    fragmentDefines = info.fragmentDefines;
    geometryDefines = info.geometryDefines;
    description = std::make_shared<const ShaderInfo>(info);
}

bool ShaderProgram::use() const {
    if (forcedShaderProgram() != -1 || id == -1) return false;
    glUseProgram(static_cast<GLuint>(id));
    return true;
}

void ShaderProgram::release() {
    vertexDefines.clear();
    fragmentDefines.clear();
    geometryDefines.clear();
    if (id == 0) return;
    if (compartido_) {
        // Another holder keeps the program; the last one deletes it, unless its context is gone
        // and the name now belongs to another program.
        const std::shared_ptr<Compartido> compartido = std::move(compartido_);
        id = 0;
        if (compartido.use_count() > 1) return;
        auto& programas = programasCompartidos();
        if (const auto hallado = programas.find(compartido->clave);
            hallado != programas.end() && hallado->second.lock() == compartido)
            programas.erase(hallado);
        if (compartido->sigueEnPie()) glDeleteProgram(compartido->programa);
        return;
    }
    glDeleteProgram(static_cast<GLuint>(id));
    id = 0;
}

void ShaderProgram::setUniform(const ShaderParam& param) const {
    if (id <= 0) return;
    const GLint location = glGetUniformLocation(static_cast<GLuint>(id), param.name.c_str());
    if (location == -1) return;
    const float* v = param.values.data();
    switch (param.kind) {
    case ShaderParam::kFloat: glUniform1f(location, v[0]); break;
    case ShaderParam::kInt: glUniform1i(location, static_cast<GLint>(v[0])); break;
    case ShaderParam::kVec2: glUniform2fv(location, 1, v); break;
    case ShaderParam::kVec3: glUniform3fv(location, 1, v); break;
    case ShaderParam::kVec4: glUniform4fv(location, 1, v); break;
    case ShaderParam::kMat2: glUniformMatrix2fv(location, 1, GL_FALSE, v); break;
    case ShaderParam::kMat3: glUniformMatrix3fv(location, 1, GL_FALSE, v); break;
    case ShaderParam::kMat4: glUniformMatrix4fv(location, 1, GL_FALSE, v); break;
    default: break;
    }
}

TextureStageDescription ShaderProgram::getStageDescription(std::size_t index) const {
    if (index < stageDescriptions.size()) return stageDescriptions[index];
    return TextureStageDescription{};
}

ProgramaActivo::ProgramaActivo(const ShaderProgram& program) {
    GLint actual = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &actual);
    if (actual != 0 || program.getId() <= 0) return;
    glUseProgram(static_cast<GLuint>(program.getId()));
    activado_ = true;
}

ProgramaActivo::~ProgramaActivo() {
    if (activado_) glUseProgram(0);
}
