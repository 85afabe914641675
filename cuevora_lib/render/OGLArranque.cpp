// The renderer's GL start-up: extension loading, the frame-buffer entry points, the machine's
// GL texts, the capability checks, the first-run quality preset, the default GL state and the
// frame targets; the renderer's own resources (ball shadow, aim marker); and the two projection
// routines every pass uses.
#include "render/OGL.h"

#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "foundation/TextUtils.h"
#include "render/FuncionesFbo.h"
#include "render/SistemaVentanas_interface.h"
#include "scene/Malla3D.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scenegfx/Escena.h"
#include "scenegfx/ObjetoDinamico.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glxew.h>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string textoGL(GLenum nombre) {
    const GLubyte* texto = glGetString(nombre);
    return texto ? reinterpret_cast<const char*>(texto) : std::string();
}

// The words of `texto`: runs of letters and digits, lower-cased.
std::vector<std::string> palabras(const std::string& texto) {
    std::vector<std::string> lista;
    std::string actual;
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            actual += static_cast<char>(std::tolower(u));
        } else if (!actual.empty()) {
            lista.push_back(actual);
            actual.clear();
        }
    }
    if (!actual.empty()) lista.push_back(actual);
    return lista;
}

bool tienePalabra(const std::vector<std::string>& lista, const std::string& palabra) {
    for (const std::string& p : lista)
        if (p == palabra) return true;
    return false;
}

std::array<std::int32_t, 2> tamanoVista{0, 0};

}  // namespace

GraphicsConfig aplicarPresetTarjeta(const GraphicsConfig& config, const std::string& vendedor,
                                    const std::string& renderizador) {
    static const std::vector<std::string> amd = {"R9 380", "RX ", "Vega", "Radeon VII"};
    static const std::vector<std::string> nvidia = {"2080", "2070", "2060", "1080", "1070", "1060",
                                                    "1050", "1030", "1650", "1660", "gtx 9", "titan"};
    GraphicsConfig copia = config;
    // The maker is recognised by whole words: "corporation" holds no "ati".
    const std::vector<std::string> marca = palabras(vendedor);
    const std::vector<std::string>* lista = nullptr;
    if (tienePalabra(marca, "amd") || tienePalabra(marca, "ati"))
        lista = &amd;
    else if (tienePalabra(marca, "nvidia"))
        lista = &nvidia;
    if (!lista) return copia;
    const std::string modelo = toLower(renderizador);
    for (const std::string& entrada : *lista) {
        if (modelo.find(toLower(entrada)) == std::string::npos) continue;
        copia.antialiasing = 8;
        copia.texAnisotropy = 16;
        copia.bloom = true;
        copia.blur = true;
        copia.fixedDof = true;
        copia.blurQuality = 4;
        copia.shBalls = 4;
        break;
    }
    return copia;
}

void setViewportPerspective(std::int32_t width, std::int32_t height, float fov, float cerca) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, height > 0 ? static_cast<double>(width) / height : 1.0, cerca, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    tamanoVista = {width, height};
}

std::array<std::int32_t, 2> tamanoVistaActual() { return tamanoVista; }

void fijarTamanoVista(std::int32_t width, std::int32_t height) { tamanoVista = {width, height}; }

// ---- GL start-up ---------------------------------------------------------------------------------

OGL::CapacidadesGL OGL::consultarCapacidades() {
    CapacidadesGL c;
    glewExperimental = GL_TRUE;
    c.glew = glewInit() == GLEW_OK;
    if (!c.glew) return c;
    c.glx = glxewInit() == GLEW_OK;
    c.gl21 = GLEW_VERSION_2_1;
    c.gl30 = GLEW_VERSION_3_0;
    c.arbFbo = GLEW_ARB_framebuffer_object;
    c.extFbo = GLEW_EXT_framebuffer_object;
    return c;
}

void OGL::bombear() {
    if (bombear_) bombear_();
}

bool OGL::initGraphics() {
    const CapacidadesGL c = consultarCapacidades();
    if (!c.glew) throw std::runtime_error("Error initializing Glew.");
    if (!c.glx) throw std::runtime_error("Error initializing WGlew.");
    *fbo_ = tomarFuncionesFbo(c.gl30 || c.arbFbo, c.extFbo);

    SystemInfo& info = systemInfo();
    info.glVendor = textoGL(GL_VENDOR);
    info.glRenderer = textoGL(GL_RENDERER);
    info.glVersion = textoGL(GL_VERSION);

    if (!c.gl21) throw std::runtime_error(errorTexts.getText(2));
    if (!c.gl30 && !c.extFbo) throw std::runtime_error("Your graphics card doesn't support FBO.");

    if (processGlobals.gfxIniCreated) {
        config_ = detectGpuQuality(config_);
        saveGraphicsSettings(config_);
    }

    setViewportPerspective(config_.current.width, config_.current.height, campoVisionCamaraActiva(), 0.01f);

    glEnable(GL_CULL_FACE);
    glClearColor(0.9f, 0.9f, 0.9f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glAlphaFunc(GL_GREATER, 0.0f);

    setVsync(config_.current.vsync);

    RenderQuality& q = renderQuality();
    q.shaderQuality = 4;
    q.textureQuality = 4;
    q.maxLights = 10;
    q.maxLightsPerObject = 10;
    q.shadowTextureQuality = 4;
    q.reflectionTextureQuality = 4;
    q.anisotropy = config_.texAnisotropy;
    loadBlurShaders();

    bombear();
    createPostTextures();
    bombear();
    createFrameTarget();
    bombear();
    loadPostShaders();
    bombear();
    createPostEffects();
    bombear();
    return true;
}

GraphicsConfig OGL::detectGpuQuality(const GraphicsConfig& config) {
    return aplicarPresetTarjeta(config, textoGL(GL_VENDOR), textoGL(GL_RENDERER));
}

void OGL::setOrthoProjection(std::int32_t width, std::int32_t height, const std::array<float, 3>& origen,
                             const std::array<float, 3>& extension) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(origen[0], origen[0] + extension[0], origen[1], origen[1] + extension[1], -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    origenOrto_ = origen;
    extensionOrto_ = extension;
}

// ---- the renderer's resources ------------------------------------------------------------------

bool OGL::cargarPrimerObjeto(const std::string& ruta, std::shared_ptr<Malla3D>& malla, Material3D& material) {
    // The scene is only a carrier: its first object's mesh and material (program and texture
    // stages) pass to the caller and stay alive there, so the scene is not released.
    Escena escena;
    escena.cargar(ruta, false, {});
    if (escena.objetos().empty()) return false;
    const Objeto3d& primero = *escena.objetos().front();
    malla = primero.getMalla();
    material = primero.material;
    return true;
}

void OGL::loadResources() {
    // What an earlier load made is released first: its textures would otherwise stay in the
    // texture cache for good and be served again to a later load of the same path.
    liberarRecursos();

    // The ball shadow: the first object of its scene, drawn transparent, turned a quarter about
    // z and twice its size.
    std::shared_ptr<Malla3D> malla;
    Material3D material;
    if (cargarPrimerObjeto(RUTA_SOMBRA_BOLAS, malla, material)) {
        const double escala = sombraBolas_ ? sombraBolas_->escala : 1.0;
        // A new object starts with its world bounds stale, so they follow the new mesh.
        sombraBolas_ = std::make_unique<ObjetoDinamico>(std::move(malla), "sombraBolas");
        sombraBolas_->material = material;
        sombraBolas_->material.transparent = true;
        sombraBolas_->orientar({0.0, 0.0, M_PI / 2.0});
        sombraBolas_->escala = escala * 2.0;
    }

    // The aim marker: its texture when it loads, transparent at 0.6, drawn with "color.shd".
    auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
    materialMira_.addTextureFromFile(RUTA_TEXTURA_MIRA, etapa);
    materialMira_.transparent = true;
    materialMira_.opacity = 0.6f;
    bool construido = false;
    try {
        construido = materialMira_.program.build(ShaderInfo(RUTA_SHADER_MIRA));
    } catch (const std::exception&) {
        construido = false;
    }
    if (!construido) throw std::runtime_error("Error loading aim");
    if (materialMira_.program.use()) {  // not while a pass forces its own program
        const auto programa = static_cast<GLuint>(materialMira_.program.getId());
        glUniform1i(glGetUniformLocation(programa, "colormap"), 0);
        glUniform3f(glGetUniformLocation(programa, "factorDiffuse"), static_cast<float>(materialMira_.diffuse[0]),
                    static_cast<float>(materialMira_.diffuse[1]), static_cast<float>(materialMira_.diffuse[2]));
        glUniform1f(glGetUniformLocation(programa, "opac"), materialMira_.opacity);
        glUseProgram(0);
    }

    pedirMatrizMira_ = 0;
    for (const char* nombre : {"AMBIENT", "AMBIENT_TABLE", "CLOTH_COLOR", "CLOTH_COLOR_TOP"})
        ShaderInfo::setDefineVec3(nombre, 0.0f, 0.0f, 0.0f);

    hidePauseScreen();
    applySoundSettings(VolumenesSonido::de(config_));
}
