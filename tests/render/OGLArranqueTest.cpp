// The renderer's construction, GL start-up under llvmpipe (entry points, default state, quality
// values, the capability errors), the first-run quality preset, its own resources, the two
// projections and its small per-frame routines (ball neighbours, aim line, cue pose).
#include "app/ArchivoGfx.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "app/SystemInfo.h"
#include "foundation/EventoTurno.h"
#include "foundation/TextUtils.h"
#include "physics/Bola.h"
#include "render/DoblesRenderer.h"
#include "render/FuncionesFbo.h"
#include "render/HeadUpDisplayFake.h"
#include "render/PruebaRenderer.h"
#include "scene/DescripcionEscena.h"
#include "scene/GmtLoaderASE.h"
#include "scene/Malla3D.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scenegfx/ObjetoDinamico.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace cuevora::test;

namespace {

// The renderer with its GL start-up steps and the scene loader's first object replaced.
class OGLArranque : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    // Left empty, the real answer passes through; a test fills it to put the start-up in front of
    // a driver that lacks something.
    std::optional<CapacidadesGL> capacidades;  // what the context is said to offer, when set
    // While false, and with escenaReal false too, the replaced loader reports failure, so
    // loadResources can also be run without a shadow object.
    bool conObjeto = false;
    bool escenaReal = false;  // the real scene loader gives the first object
    // Kept as a member so that a test can compare pointers and see that the shadow holds this very
    // mesh.
    std::shared_ptr<Malla3D> malla = std::make_shared<Malla3D>();

    using OGL::CapacidadesGL;
    using OGL::alturasLinea_;
    using OGL::coloresBolas_;
    using OGL::extensionOrto_;
    using OGL::generador_;
    using OGL::indiceCamara_;
    using OGL::limiteVecinos_;
    using OGL::materialMira_;
    using OGL::origenOrto_;
    using OGL::orbita_;
    using OGL::parFrame_;
    using OGL::parTurno_;
    using OGL::segundoIndiceCamara_;
    using OGL::sombraBolas_;
    using OGL::valorCamara_;

protected:
    // The real query runs even when its answer is replaced, so whatever it does to the context
    // still happens and only the reported set differs.
    CapacidadesGL consultarCapacidades() override {
        const CapacidadesGL reales = OGL::consultarCapacidades();
        return capacidades ? *capacidades : reales;
    }
    // This override and the four resource steps after it only write their name to the shared
    // diary. The start-up order can then be compared as a list, without shaders, textures or
    // targets being made.
    void loadBlurShaders() override { d.push_back("loadBlurShaders"); }
    void createPostTextures() override { d.push_back("createPostTextures"); }
    void createFrameTarget() override { d.push_back("createFrameTarget"); }
    void loadPostShaders() override { d.push_back("loadPostShaders"); }
    void createPostEffects() override { d.push_back("createPostEffects"); }
    // Pumps go into the same diary as the steps, which is what lets a test see that one falls
    // after each step.
    void bombear() override { d.push_back("pump"); }
    // The call is logged before any branch, so the diary shows the requested path whatever the
    // outcome. escenaReal takes precedence over conObjeto. The fake material is handed out opaque
    // on purpose: a transparent shadow afterwards can only be the work of loadResources.
    bool cargarPrimerObjeto(const std::string& ruta, std::shared_ptr<Malla3D>& m, Material3D& material) override {
        d.push_back("cargarPrimerObjeto(" + ruta + ")");
        if (escenaReal) return OGL::cargarPrimerObjeto(ruta, m, material);
        if (!conObjeto) return false;
        m = malla;
        material.name = "sombra";
        material.transparent = false;
        return true;
    }
};

// Builds a renderer for each test but does not start its graphics. A test calls initGraphics,
// initCameras or loadResources itself, after setting the fake capabilities or the loader flags it
// needs.
class ArranqueTest : public PruebaRenderer<OGLArranque> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        crearRenderer();
    }
};

// Needs a current context: without one glGetString returns null, and a std::string must not be
// built from null.
std::string textoGL(GLenum nombre) { return reinterpret_cast<const char*>(glGetString(nombre)); }

}  // namespace

// A plain TEST instead of the fixture, so the renderer is built by hand from a match, a
// configuration, a sound control and a diary. That keeps a GL call in the constructor from going
// unnoticed behind a context the fixture made.
TEST(RendererConstruccion, SetsItsStartValuesWithoutGlAndListensToTheMatch) {
    // No context is current here: construction must not need one.
    WorkFolderScope trabajo(contentDir() / "bin");
    Diario diario;
    GraphicsConfig config;
    // A value set here and read back below through configuracion() shows that the renderer took
    // over the configuration it was given.
    config.hudScale = 1.5f;
    ControlSonidoGrabador control;
    JuegoPrueba juego;
    OGLArranque renderer(&juego, config, &control, diario);

    EXPECT_EQ(renderer.indiceCamara_, 3);
    EXPECT_EQ(renderer.segundoIndiceCamara_, 3);
    EXPECT_EQ(renderer.camaraJuegoGuardada(), 3);
    EXPECT_EQ(renderer.camaraReplayGuardada(), 3);
    EXPECT_FLOAT_EQ(renderer.valorCamara_, 35.0f);
    EXPECT_FLOAT_EQ(renderer.orbita_.azimut, 270.0f);
    EXPECT_FLOAT_EQ(renderer.orbita_.elevacion, 15.0f);
    EXPECT_FLOAT_EQ(renderer.orbita_.factorDistancia, 1.0f);
    EXPECT_EQ(renderer.parTurno_, (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(renderer.parFrame_, (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_NE(dynamic_cast<HeadUpDisplayFake*>(&renderer.hud()), nullptr);
    EXPECT_FLOAT_EQ(renderer.configuracion().hudScale, 1.5f);
    // A fixed seed and a draw count of zero together mean that construction has not consumed any
    // random number, so the sequence starts from the same place on each run.
    EXPECT_EQ(renderer.generador_.getSeed(), 1u);
    EXPECT_EQ(renderer.generador_.getDrawCount(), 0u);
    ASSERT_NE(renderer.sombraBolas_, nullptr);
    EXPECT_DOUBLE_EQ(renderer.sombraBolas_->escala, 1.0);
    // The shadow object starts with a mesh that exists but has no vertices; loadResources later
    // puts the loaded one in its place.
    ASSERT_NE(renderer.sombraBolas_->getMalla(), nullptr);
    EXPECT_TRUE(renderer.sombraBolas_->getMalla()->vertices().empty());

    struct Registro {
        double umbral, maximo, minimo, bajada, subida;
        std::uint32_t espera;
    };
    // One row per smoothing record, in index order. The rows differ in threshold, minimum, fall
    // rate and wait, so records in the wrong order would not match.
    const Registro esperados[3] = {{10.0, 1.0, 0.1, 0.45, 1.5, 500}, {40.0, 1.0, 0.1, 0.45, 1.5, 400},
                                   {15.0, 1.0, 0.0, 0.2, 1.5, 250}};
    for (std::size_t i = 0; i < 3; ++i) {
        const SmoothingRecord& r = renderer.suavizado(i);
        EXPECT_DOUBLE_EQ(r.umbralVelocidad, esperados[i].umbral) << i;
        EXPECT_DOUBLE_EQ(r.maximo, esperados[i].maximo) << i;
        EXPECT_DOUBLE_EQ(r.minimo, esperados[i].minimo) << i;
        EXPECT_DOUBLE_EQ(r.ritmoBajada, esperados[i].bajada) << i;
        EXPECT_DOUBLE_EQ(r.ritmoSubida, esperados[i].subida) << i;
        EXPECT_EQ(r.espera, esperados[i].espera) << i;
        // Each record starts at its own maximum, here 1.0, with a last time of zero, meaning it
        // has not been updated yet.
        EXPECT_DOUBLE_EQ(r.valor, r.maximo) << i;
        EXPECT_EQ(r.ultimoTiempo, 0u) << i;
    }

    // The match manager's billiards events reach the renderer's queue.
    juego.notifyEvent(EventoTurno(20, 5));
    // The event was sent before processEvents is called, so it must have waited in the queue.
    // Counting only type 20 keeps other events from changing the result, and the expected 1 also
    // rules out a double registration.
    int recibidos = 0;
    renderer.processEvents([&](const EventoTurno& e) { recibidos += e.tipo() == 20 ? 1 : 0; });
    EXPECT_EQ(recibidos, 1);
}

TEST_F(ArranqueTest, InitGraphicsTakesTheEntryPointsTextsStateAndQualityWithPumpsBetweenSteps) {
    // Set before initGraphics because the start-up copies it into the render quality: this 8
    // returns as the last of the seven values compared below.
    renderer->configuracion().texAnisotropy = 8;
    ASSERT_TRUE(renderer->initGraphics());

    const FuncionesFbo& f = renderer->funcionesFbo();
    EXPECT_EQ(f.tipo, FuncionesFbo::Tipo::nucleo);
    // The entry points have different function types, so they are cast to one pointer type to be
    // checked in a single loop.
    for (const void* p : {reinterpret_cast<const void*>(f.genRenderbuffers), reinterpret_cast<const void*>(f.bindFramebuffer),
                          reinterpret_cast<const void*>(f.renderbufferStorageMultisample),
                          reinterpret_cast<const void*>(f.checkFramebufferStatus),
                          reinterpret_cast<const void*>(f.blitFramebuffer)})
        EXPECT_NE(p, nullptr);
    EXPECT_EQ(f.framebuffer, static_cast<GLenum>(GL_FRAMEBUFFER));
    EXPECT_EQ(f.depth24Stencil8, static_cast<GLenum>(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(f.framebufferComplete, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    EXPECT_EQ(systemInfo().glVendor, textoGL(GL_VENDOR));
    EXPECT_EQ(systemInfo().glRenderer, textoGL(GL_RENDERER));
    EXPECT_EQ(systemInfo().glVersion, textoGL(GL_VERSION));

    // The queries from here on read the state back from GL itself, so they cover what the context
    // really holds after the start-up and not what the renderer believes it set.
    GLfloat fondo[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, fondo);
    EXPECT_FLOAT_EQ(fondo[0], 0.9f);
    EXPECT_FLOAT_EQ(fondo[1], 0.9f);
    EXPECT_FLOAT_EQ(fondo[2], 0.9f);
    EXPECT_FLOAT_EQ(fondo[3], 0.0f);
    GLint valor = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &valor);
    EXPECT_EQ(valor, GL_LEQUAL);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &valor);
    EXPECT_EQ(valor, GL_GREATER);
    GLfloat referencia = -1.0f;
    glGetFloatv(GL_ALPHA_TEST_REF, &referencia);
    EXPECT_FLOAT_EQ(referencia, 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    const RenderQuality& q = renderQuality();
    EXPECT_EQ((std::array<int, 7>{q.shaderQuality, q.textureQuality, q.maxLights, q.maxLightsPerObject,
                                  q.shadowTextureQuality, q.reflectionTextureQuality, q.anisotropy}),
              (std::array<int, 7>{4, 4, 10, 10, 4, 4, 8}));

    // Five steps and five pumps, strictly alternating. Moving a step, or dropping the pump after
    // it, changes this list.
    EXPECT_EQ(diario, (Diario{"loadBlurShaders", "pump", "createPostTextures", "pump", "createFrameTarget", "pump",
                              "loadPostShaders", "pump", "createPostEffects", "pump"}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ArranqueTest, WithoutCoreFrameBuffersTheExtEntryPointsAreTaken) {
    // The fourth and fifth flags are off and the last one is on, which is enough to pass the check
    // and select the ext set. With the last one off as well, the start-up throws, as the next test
    // shows.
    OGLArranque::CapacidadesGL c{true, true, true, false, false, true};
    renderer->capacidades = c;
    ASSERT_TRUE(renderer->initGraphics());
    EXPECT_EQ(renderer->funcionesFbo().tipo, FuncionesFbo::Tipo::ext);
    EXPECT_NE(reinterpret_cast<const void*>(renderer->funcionesFbo().genFramebuffers), nullptr);
    // The core and EXT names of this constant have the same value, so the expectation is the same
    // as for the core entry points.
    EXPECT_EQ(renderer->funcionesFbo().framebuffer, static_cast<GLenum>(GL_FRAMEBUFFER));
}

TEST_F(ArranqueTest, MissingCapabilitiesRaiseTheirTextsFromInitCameras) {
    // errorTexts is a global that this test reloads in English. The copy is put back at the end so
    // that later tests find the texts they expect.
    const StringsStore textosAnteriores = errorTexts;
    errorTexts.load(utf8ToWide("..\\lang\\error\\en.lng"), L"");
    struct Caso {
        OGLArranque::CapacidadesGL capacidades;
        std::string texto;
    };
    // The first failed check decides the text. The first row lacks everything and still reports
    // Glew; the third lacks its third flag and all that follow, yet gives text 2 and not the FBO
    // message. The last row shows that the fifth flag alone does not count as frame-buffer
    // support.
    const Caso casos[] = {
        {{false, false, false, false, false, false}, "Error initializing Glew."},
        {{true, false, true, true, true, true}, "Error initializing WGlew."},
        {{true, true, false, false, false, false}, errorTexts.getText(2)},
        {{true, true, true, false, true, false}, "Your graphics card doesn't support FBO."},
    };
    // Guards the third row: with the language file not loaded, the expected and the raised text
    // could both be the placeholder and agree by accident.
    EXPECT_NE(errorTexts.getText(2), "__NO_STRING_DEFINED__");
    for (const Caso& caso : casos) {
        renderer->capacidades = caso.capacidades;
        // Emptied for each case, so that the check after the catch speaks only of this call to
        // initCameras.
        diario.clear();
        try {
            renderer->initCameras();
            ADD_FAILURE() << "no error for " << caso.texto;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), caso.texto);
        }
        EXPECT_TRUE(diario.empty());  // nothing after the check ran
    }
    // Without any frame-buffer extension no entry point is kept, so none can be called.
    renderer->capacidades = OGLArranque::CapacidadesGL{true, true, true, false, false, false};
    // The throw alone would not show this: the type is read afterwards to see that the failed
    // start left it at ninguno and not at a half-chosen set.
    EXPECT_THROW(renderer->initCameras(), std::runtime_error);
    EXPECT_EQ(renderer->funcionesFbo().tipo, FuncionesFbo::Tipo::ninguno);
    errorTexts = textosAnteriores;
}

TEST(RendererPresetTarjeta, RecognisesTheMakerByWholeWordsAndTheModelByItsList) {
    struct Caso {
        const char* vendedor;
        const char* renderizador;
        bool preset;
    };
    // Maker and model must both match. The Quadro has the right maker but a model that is not
    // accepted, and the Intel row carries the accepted number 2080 under the wrong maker. Both ATI
    // and AMD count as the maker of a Radeon.
    const Caso casos[] = {
        {"NVIDIA Corporation", "NVIDIA GeForce RTX 2080/PCIe/SSE2", true},
        {"NVIDIA Corporation", "NVIDIA GeForce GTX 960", true},
        {"NVIDIA Corporation", "Quadro P4000", false},
        {"ATI Technologies Inc.", "AMD Radeon RX 580", true},
        {"AMD", "Radeon RX Vega 64", true},
        {"AMD", "AMD Radeon HD 7970", false},
        {"Intel Corporation", "Intel Iris 2080 Graphics", false},  // "corporation" is no "ati"
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
    };
    // Each start value differs from what the preset writes, for example antialiasing 2 against 8,
    // so an applied preset and an untouched configuration cannot be confused. hudScale lies
    // outside the preset and must come through unchanged in both cases.
    GraphicsConfig base;
    base.antialiasing = 2;
    base.texAnisotropy = 1;
    base.bloom = false;
    base.blur = false;
    base.fixedDof = false;
    base.blurQuality = 1;
    base.shBalls = 1;
    base.hudScale = 1.1f;
    for (const Caso& caso : casos) {
        const GraphicsConfig r = aplicarPresetTarjeta(base, caso.vendedor, caso.renderizador);
        EXPECT_EQ(r.antialiasing, caso.preset ? 8 : 2) << caso.vendedor << " / " << caso.renderizador;
        EXPECT_EQ(r.texAnisotropy, caso.preset ? 16 : 1) << caso.renderizador;
        EXPECT_EQ(r.bloom, caso.preset) << caso.renderizador;
        EXPECT_EQ(r.blur, caso.preset) << caso.renderizador;
        EXPECT_EQ(r.fixedDof, caso.preset) << caso.renderizador;
        EXPECT_EQ(r.blurQuality, caso.preset ? 4 : 1) << caso.renderizador;
        EXPECT_EQ(r.shBalls, caso.preset ? 4 : 1) << caso.renderizador;
        EXPECT_FLOAT_EQ(r.hudScale, 1.1f);
    }
}

TEST_F(ArranqueTest, TheSettingsFileIsRewrittenOnlyOnTheStartThatCreatedIt) {
    ASSERT_TRUE(renderer->initGraphics());
    EXPECT_FALSE(std::filesystem::exists(carpeta_.path() / "gfx.ini"));
    // Stands for a start that had to create the settings file. The same call to initGraphics left
    // no file a moment ago, so this flag alone causes the write.
    processGlobals.gfxIniCreated = 1;
    ASSERT_TRUE(renderer->initGraphics());
    EXPECT_TRUE(std::filesystem::exists(carpeta_.path() / "gfx.ini"));
}

TEST_F(ArranqueTest, ProjectionsLeaveTheirMatrices) {
    setViewportPerspective(200, 100, 60.0f, 0.01f);
    GLint vista[4];
    glGetIntegerv(GL_VIEWPORT, vista);
    EXPECT_EQ((std::array<GLint, 4>{vista[0], vista[1], vista[2], vista[3]}), (std::array<GLint, 4>{0, 0, 200, 100}));
    EXPECT_EQ(tamanoVistaActual(), (std::array<std::int32_t, 2>{200, 100}));
    GLdouble p[16], m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // With a 60 degree field of view, f is 1 / tan 30 = 1.732, and the 200 by 100 view has aspect
    // 2, so p[0] is 0.866. The near plane is the 0.01 passed in, while the far plane of 100 is not
    // an argument and is fixed by the function.
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0), cerca = 0.01, lejos = 100.0;
    EXPECT_NEAR(p[0], f / 2.0, 1e-5);
    EXPECT_NEAR(p[5], f, 1e-5);
    EXPECT_NEAR(p[10], (lejos + cerca) / (cerca - lejos), 1e-5);
    EXPECT_NEAR(p[11], -1.0, 1e-9);
    EXPECT_NEAR(p[14], 2.0 * lejos * cerca / (cerca - lejos), 1e-5);
    // In a 4 by 4 matrix stored as 16 values the diagonal has the indices 0, 5, 10 and 15, the
    // multiples of 5, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;

    // The second vector is a size, not the opposite corner: from -2 with width 4 the view covers
    // -2 to 2, and from -1 with height 2 it covers -1 to 1. Hence the scales 2/4 and 2/2, and no
    // translation because both ranges are centred on zero. The depth range spans 20.
    renderer->setOrthoProjection(300, 150, {-2.0f, -1.0f, 0.0f}, {4.0f, 2.0f, 0.0f});
    glGetIntegerv(GL_VIEWPORT, vista);
    EXPECT_EQ(vista[2], 300);
    EXPECT_EQ(vista[3], 150);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[0], 2.0 / 4.0, 1e-6);
    EXPECT_NEAR(p[5], 2.0 / 2.0, 1e-6);
    EXPECT_NEAR(p[10], -2.0 / 20.0, 1e-6);
    EXPECT_NEAR(p[12], 0.0, 1e-6);
    EXPECT_NEAR(p[13], 0.0, 1e-6);
    EXPECT_EQ(renderer->origenOrto_, (std::array<float, 3>{-2.0f, -1.0f, 0.0f}));
    EXPECT_EQ(renderer->extensionOrto_, (std::array<float, 3>{4.0f, 2.0f, 0.0f}));
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

TEST_F(ArranqueTest, LoadResourcesMakesTheShadowAndTheAimMarker) {
    // The interface must exist for loadResources to hide its pause display, which appears in the
    // diary below. Making it may leave entries of its own, so the diary is cleared afterwards.
    renderer->createGui();
    diario.clear();
    renderer->conObjeto = true;
    // AMBIENT is a global shader constant, given here a value whose text begins with "vec3(0", as
    // the loop below looks for. setAmbientDefaults at the end undoes the change for later tests.
    ShaderInfo::setDefineVec3("AMBIENT", 0.5f, 0.5f, 0.5f);
    renderer->loadResources();

    const ObjetoDinamico& sombra = *renderer->sombraBolas_;
    EXPECT_EQ(sombra.getMalla(), renderer->malla);
    EXPECT_TRUE(sombra.material.transparent);
    EXPECT_EQ(sombra.material.name, "sombra");
    // A quarter turn about z as a unit quaternion (w, x, y, z).
    const double c = std::cos(M_PI / 4.0);
    // A unit quaternion holds half the angle: w = z = cos 45 = 0.7071 stands for a turn of 90
    // degrees, not 45.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sombra.rotacion[static_cast<std::size_t>(i)], (std::array<double, 4>{c, 0.0, 0.0, c})[static_cast<std::size_t>(i)], 1e-12) << i;
    EXPECT_DOUBLE_EQ(sombra.escala, 2.0);

    const Material3D& mira = renderer->materialMira_;
    ASSERT_EQ(mira.getTextureStages().size(), 1u);
    EXPECT_EQ(mira.getTextureStages()[0]->unit, 1);
    EXPECT_GT(mira.getTextureStages()[0]->textureName, 0);
    EXPECT_TRUE(mira.transparent);
    EXPECT_FLOAT_EQ(mira.opacity, 0.6f);
    EXPECT_GT(mira.program.getId(), 0);
    // Loading the aim program must not leave it bound, or later fixed-function drawing would run
    // through it.
    GLint programa = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programa);
    EXPECT_EQ(programa, 0);

    // Only the kind and the start of the text are compared, so the colours may change as long as
    // their first component is written with a leading 0.
    for (const char* nombre : {"AMBIENT", "AMBIENT_TABLE", "CLOTH_COLOR", "CLOTH_COLOR_TOP"}) {
        bool hallado = false;
        for (const ShaderDefine& d : globalShaderConstants())
            if (d.name == nombre) {
                hallado = true;
                EXPECT_EQ(d.kind, ShaderDefine::kVec3) << nombre;
                EXPECT_NE(d.value.find("vec3(0"), std::string::npos) << nombre << ": " << d.value;
            }
        EXPECT_TRUE(hallado) << nombre;
    }
    EXPECT_EQ(diario, (Diario{"cargarPrimerObjeto(../Data/common/models/sombraBolas.xml)", "gui.ocultarPausa"}));
    // The volumes must be applied exactly once in a load. The count ignores whatever other calls
    // the sound control recorded and where they fall.
    const std::vector<std::string> llamadas = control.llamadas();
    EXPECT_EQ(std::count(llamadas.begin(), llamadas.end(), "applyVolumes"), 1);
    setAmbientDefaults();
}

TEST_F(ArranqueTest, LoadResourcesTakesTheShadowFromTheRealShadowScene) {
    // The shadow scene is loaded by the scene loader from the private content installation,
    // where the model cache a load writes beside it stays out of the checkout.
    renderer->escenaReal = true;
    // Here the diary entry is followed by the real loader, so mesh, texture and program come from
    // the files and not from the fake object.
    renderer->loadResources();

    const ObjetoDinamico& sombra = *renderer->sombraBolas_;
    ASSERT_NE(sombra.getMalla(), nullptr);
    EXPECT_EQ(sombra.getMalla()->vertices().size(), 4u);
    EXPECT_EQ(sombra.getMalla()->caras.size(), 2u);
    EXPECT_TRUE(sombra.material.transparent);
    EXPECT_DOUBLE_EQ(sombra.escala, 2.0);
    // The scene's material keeps its shadow texture and its program.
    ASSERT_FALSE(sombra.material.getTextureStages().empty());
    EXPECT_GT(sombra.material.getTextureStages()[0]->textureName, 0);
    EXPECT_GT(sombra.material.program.getId(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ArranqueTest, AMissingAimTextureLeavesTheMarkerPlainAndABrokenProgramFails) {
    // Declared before the work-folder scopes, so it is destroyed after them and the folder is not
    // removed while it is still the working folder.
    TempDir instalacion;
    std::filesystem::create_directories(instalacion.path() / "bin");
    std::filesystem::create_directories(instalacion.path() / "data" / "common");
    // Only the shaders are copied. The aim program can therefore be built while its picture cannot
    // be found, and the fake loader, with conObjeto false, gives no shadow object either.
    std::filesystem::copy(sourceDir() / "data" / "common" / "shaders", instalacion.path() / "data" / "common" / "shaders",
                          std::filesystem::copy_options::recursive);
    {
        // The inner block ends this scope before the shader is overwritten, so each of the two
        // loads has a work-folder scope of its own.
        WorkFolderScope trabajo(instalacion.path() / "bin");
        renderer->loadResources();
        EXPECT_TRUE(renderer->materialMira_.getTextureStages().empty());
        EXPECT_GT(renderer->materialMira_.program.getId(), 0);
    }
    // Opening the file truncates the good copy, and the temporary stream closes at the end of the
    // statement, so the unclosed tag is on disk before the next load reads it.
    std::ofstream(instalacion.path() / "data" / "common" / "shaders" / "color.shd") << "<shader name=\"color\">";
    WorkFolderScope trabajo(instalacion.path() / "bin");
    try {
        renderer->loadResources();
        // Reached only when the load accepts the broken program. A missing picture is tolerated,
        // but a missing program is not.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error loading aim");
    }
}

namespace {

// Places a ball at height zero. Its other state is what the Bola constructor leaves.
Bola bolaEn(double x, double y, int numero, double radio = 0.03) {
    Bola b(radio);
    b.position = {x, y, 0.0};
    b.number = numero;
    return b;
}

}  // namespace

TEST_F(ArranqueTest, BallNeighboursWeighCloseBallsInSetOrder) {
    const double r = 0.03;
    // Ball 0 with seven balls around it: 1 and 2 far, the rest at growing gaps under 1.25 r.
    std::vector<Bola> bolas = {bolaEn(0, 0, 0),         bolaEn(1, 0, 1),        bolaEn(0, 1, 2),
                               bolaEn(2 * r + 0.03, 0, 3), bolaEn(0, 2 * r + 0.001, 4), bolaEn(-(2 * r + 0.01), 0, 5),
                               bolaEn(0, -(2 * r + 0.02), 6), bolaEn(0.05, 0.05, 7)};
    // The records point into bolas, so that vector must not grow or be reassigned while they are
    // in use. It also means that a change to a ball is seen by the next update without touching
    // the records.
    std::vector<VecinosBola> registros(bolas.size());
    for (std::size_t i = 0; i < bolas.size(); ++i) registros[i].bola = &bolas[i];
    // Ball 4 gets a colour of its own as well as a table entry, to show which one wins. Ball 3 has
    // only the table entry.
    registros[4].color = {0.1f, 0.2f, 0.3f};
    renderer->coloresBolas_ = {{3, {{1.0f, 0.5f, 0.25f, 1.0f}}}, {4, {{0.9f, 0.9f, 0.9f, 1.0f}}}};

    // No limit or no colour table: no entries at all.
    for (int limite : {0, -1}) {
        renderer->limiteVecinos_ = limite;
        // A stale count, so that the zero expected below proves a reset and not just an untouched
        // record.
        registros[0].numEntradas = 5;
        renderer->updateBallNeighbours(registros);
        for (const VecinosBola& v : registros) EXPECT_EQ(v.numEntradas, 0);
    }
    renderer->limiteVecinos_ = 2;
    // The limit is valid now, so the empty table is the only reason left for having no entries.
    // The copy restores it for the cases that follow.
    auto tabla = renderer->coloresBolas_;
    renderer->coloresBolas_.clear();
    renderer->updateBallNeighbours(registros);
    EXPECT_EQ(registros[0].numEntradas, 0);
    renderer->coloresBolas_ = tabla;

    // Limit 2: the first two close balls in set order (3 and 4), although 5 is nearer than 3.
    renderer->updateBallNeighbours(registros);
    const VecinosBola& v = registros[0];
    EXPECT_EQ(v.numEntradas, 2);
    // The weight falls with the square of the gap between the surfaces, not between the centres.
    // Ball 3's gap of 0.03 gives 1 / (18 + 1) = 0.053, and ball 4's gap of 0.001 gives 1 / 1.02 =
    // 0.98.
    EXPECT_FLOAT_EQ(v.pesos[0], static_cast<float>(1.0 / (20000.0 * 0.03 * 0.03 + 1.0)));
    EXPECT_FLOAT_EQ(v.pesos[1], static_cast<float>(1.0 / (20000.0 * 0.001 * 0.001 + 1.0)));
    EXPECT_EQ(v.colores[0], (std::array<float, 3>{1.0f, 0.5f, 0.25f}));  // from the table
    EXPECT_EQ(v.colores[1], (std::array<float, 3>{0.1f, 0.2f, 0.3f}));   // the graphic's own
    // Directions run from the neighbour towards the ball: ball 3 lies on the positive x side of
    // ball 0, so its direction is -1 in x, and ball 4 above it gives -1 in y.
    EXPECT_NEAR(v.direcciones[0][0], -1.0f, 1e-6);
    EXPECT_NEAR(v.direcciones[1][1], -1.0f, 1e-6);

    // A limit above 6 gives 6 entries; ball 6's gap (0.02) passes, ball 7 overlaps.
    renderer->limiteVecinos_ = 10;
    renderer->updateBallNeighbours(registros);
    // The count is the capped limit and not the number of neighbours found. Slots without a
    // neighbour are still counted and carry weight zero.
    EXPECT_EQ(registros[0].numEntradas, 6);
    int llenos = 0;
    for (float p : registros[0].pesos) llenos += p > 0.0f ? 1 : 0;
    // Ball 7's centre is 0.0707 from ball 0, which leaves a gap of about 0.011, well under the
    // bound of 1.25 r = 0.0375.
    EXPECT_EQ(llenos, 5);  // 3, 4, 5, 6 and 7; the far balls 1 and 2 stay out
    EXPECT_FLOAT_EQ(registros[0].pesos[5], 0.0f);
    // A far ball has nobody near it.
    EXPECT_FLOAT_EQ(registros[1].pesos[0], 0.0f);

    // A ball off the table gets no neighbours and is nobody's neighbour.
    bolas[0].pocketed = true;
    renderer->updateBallNeighbours(registros);
    for (float p : registros[0].pesos) EXPECT_FLOAT_EQ(p, 0.0f);
    // The weight ball 0 had in ball 3's record when both were on the table, since their gap is
    // 0.03. No other ball is at that gap from ball 3, so finding this value would mean ball 0
    // still counts.
    const float pesoDeBola0 = static_cast<float>(1.0 / (20000.0 * 0.03 * 0.03 + 1.0));
    for (float p : registros[3].pesos) EXPECT_NE(p, pesoDeBola0);
}

namespace {

// Polygons the aim line sends down the pipeline.
int poligonosLineaApunte(OGLArranque& renderer) {
    std::vector<GLfloat> buffer(100000);
    // The buffer has to be given before feedback mode is entered, otherwise GL refuses the switch.
    // GL_3D means three values per vertex and no colour or texture coordinates.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    // Culling drops back-facing polygons before they reach the feedback buffer, so it is turned
    // off to count them whichever way they face.
    glDisable(GL_CULL_FACE);
    renderer.drawAimLine({0.0, 0.0, 0.0}, 0.01);
    // Leaving feedback mode returns how many values were written. It is negative when the buffer
    // was too small; the loop then does not run and the count is zero, which fails the first
    // expectation of the caller.
    const GLint usados = glRenderMode(GL_RENDER);
    int poligonos = 0;
    for (GLint i = 0; i < usados;) {
        const auto marca = static_cast<GLint>(buffer[static_cast<std::size_t>(i)]);
        if (marca == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[static_cast<std::size_t>(i) + 1]);
            ++poligonos;
            // Skips the token, the vertex count and three values per vertex, so a polygon of four
            // vertices takes 2 + 12 = 14 values.
            i += 2 + n * 3;
        } else {
            i += 1;
        }
    }
    return poligonos;
}

}  // namespace

TEST_F(ArranqueTest, TheAimLineDrawsItsStripOnlyWithTwoHeightsOrMore) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);  // nothing clipped
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer->alturasLinea_.clear();
    // The marker alone gives the unit of measure. Comparing with it keeps the test independent of
    // how many polygons the driver reports for one square.
    const int marca = poligonosLineaApunte(*renderer);
    EXPECT_GT(marca, 0);
    renderer->alturasLinea_ = {0.001f};
    EXPECT_EQ(poligonosLineaApunte(*renderer), marca);
    // Four heights bound three segments, each giving as many polygons as the marker, hence marker
    // plus three. A single height, as above, bounds none.
    renderer->alturasLinea_ = {0.0f, 0.001f, 0.002f, 0.003f};
    EXPECT_EQ(poligonosLineaApunte(*renderer), marca * 4);  // the marker and three segments
}

namespace {

// The model-view matrix after the pose, from identity.
std::array<double, 16> matrizPose(OGLArranque& renderer, const PoseTaco& pose) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer.applyCuePose(pose);
    std::array<double, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// GL stores matrices by columns, so the translation is in m[12] to m[14] and a row's factors are
// four places apart. The fourth coordinate is left out because a pose only rotates and moves.
std::array<double, 3> transformar(const std::array<double, 16>& m, double x, double y, double z) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

}  // namespace

TEST_F(ArranqueTest, TheCuePoseFollowsItsFormulaWithAndWithoutTheTipBend) {
    PoseTaco pose;
    pose.posicion = {0.1, 0.2, 0.03};
    pose.rumbo = 0.0;
    // The three elevations are summed; splitting the 10 degrees over them shows that none is
    // ignored.
    pose.elevaciones = {5.0, 2.0, 3.0};  // 10 degrees
    pose.distanciaPunta = 0.05;
    pose.longitudPivote = 0.8;
    pose.offsetPunta = 0.0;
    pose.radioBola = 0.03;
    pose.verticales = {0.004, 0.001};
    pose.lateral = 0.002;
    const double e = 10.0 * M_PI / 180.0;
    // r is -0.78, so the cue's origin lies behind the ball along the cue, and v = 0.005 is the sum
    // of both vertical offsets. At 10 degrees the origin comes to about (-0.667, 0.202, 0.170).
    const double r = 0.05 - 0.8 - 0.0 - 0.03, v = 0.005;
    const std::array<double, 3> origen{0.1 + std::sin(e) * v + std::cos(e) * r, 0.2 + 0.002,
                                       0.03 + std::cos(e) * v - std::sin(e) * r};

    // From the plan view (camera 0) the cue stays straight: the origin lands on the formula.
    renderer->indiceCamara_ = 0;
    auto m = matrizPose(*renderer, pose);
    auto p = transformar(m, 0, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], origen[i], 1e-6) << i;
    // Along the cue the point one metre out dips by the elevation.
    auto q = transformar(m, 1, 0, 0);
    // The difference of two transformed points removes the translation, leaving only the slope: a
    // drop of sin 10 = 0.174 over one metre.
    EXPECT_NEAR(q[2] - p[2], -std::sin(e), 1e-6);

    // In another view, tip within 0.1 m: the cue turns 20 (0.1 - D)^2 degrees more about the
    // pivot point, which stays where it was.
    renderer->indiceCamara_ = 3;
    m = matrizPose(*renderer, pose);
    // 0.8 is the pivot length of this pose, so this point of the cue is the centre of the extra
    // turn.
    const auto pivote = transformar(m, 0.8, 0, 0);
    const auto pivoteRecto = transformar(matrizPose(*renderer, [&] {
                                             PoseTaco recta = pose;
                                             // Flag value 2 keeps the cue straight in this view,
                                             // which gives a reference for the pivot without
                                             // changing the camera.
                                             recta.banderas = 2;
                                             return recta;
                                         }()),
                                         0.8, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pivote[i], pivoteRecto[i], 1e-6);
    // The tip is at 0.05, so the bend is 20 times 0.05 squared = 0.05 degrees. That moves a point
    // one metre from the pivot by about 0.00086, far more than the tolerance of 1e-6, so a missing
    // bend would be noticed.
    const double extra = 20.0 * 0.05 * 0.05 * M_PI / 180.0;
    // At 1.8 the point is one metre beyond the pivot, so its height difference is the sine of the
    // whole angle, 10.05 degrees.
    q = transformar(m, 1.8, 0, 0);
    EXPECT_NEAR(q[2] - pivote[2], -std::sin(e + extra), 1e-6);

    // Raised to 30 degrees or more, or with the tip farther than 0.1 m: no bend.
    PoseTaco alta = pose, lejos = pose;
    // Exactly 30 degrees, the first value without a bend. The tip is still within 0.1 m here, so
    // the elevation alone rules it out; in the other pose the distance does.
    alta.elevaciones = {30.0, 0.0, 0.0};
    lejos.distanciaPunta = 0.2;
    for (const PoseTaco& otra : {alta, lejos}) {
        const double eo = (otra.elevaciones[0] + otra.elevaciones[1] + otra.elevaciones[2]) * M_PI / 180.0;
        m = matrizPose(*renderer, otra);
        const auto a = transformar(m, 0, 0, 0), b = transformar(m, 1, 0, 0);
        EXPECT_NEAR(b[2] - a[2], -std::sin(eo), 1e-6);
    }
}

// Reads the shadow's description and model directly, without a renderer or a GL context, so a
// failure here points to the content and not to the loading in loadResources.
TEST(RendererContenido, TheShadowModelIsOneTexturedSquare) {
    WorkFolderScope trabajo(contentDir() / "bin");
    const DescripcionEscena descripcion = DescripcionEscena::leer(OGL::RUTA_SOMBRA_BOLAS);
    ASSERT_EQ(descripcion.objetos.size(), 1u);
    const GmtLoaderASE modelo(descripcion.baseModelo + ".ase");
    ASSERT_EQ(modelo.mallas.size(), 1u);
    // The description refers to its mesh by name. If the two names part, the object has no mesh to
    // find even though the model still loads.
    EXPECT_EQ(modelo.mallas[0].nombre, descripcion.objetos[0].mallaDefecto);
    EXPECT_EQ(modelo.mallas[0].vertices.size(), 4u);
    ASSERT_EQ(modelo.materiales.size(), 1u);
    ASSERT_EQ(modelo.materiales[0].mapas.size(), 1u);
    EXPECT_EQ(modelo.materiales[0].mapas[0].bitmap, "sombraBolas.tga");
    EXPECT_TRUE(std::filesystem::exists(sourceDir() / "data" / "common" / "models" / "sombraBolas.tga"));
}
