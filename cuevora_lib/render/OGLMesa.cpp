// The match's graphics: loading them while the loading screen shows (venue preparation, the
// table with its renaming rules and shader constants, the balls with their shadow, shader
// options and impact sounds, the cues, the rules, the head-up display and the warm-up) and
// releasing them afterwards; the called-ball and called-pocket markers; the entry points the
// scene pass draws the table and the balls through; and three utilities of the environment
// maps. Graphics thread only; the window's message pump runs between the long steps.
#include "render/OGL.h"

#include "app/ControlSonido_interface.h"
#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "content/MatchAudience.h"
#include "foundation/FileHelpers.h"
#include "foundation/Matrix4f.h"
#include "foundation/RandomGenerator.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "physics/ColorTapete.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/FXReflectionsFix.h"
#include "render/EscenarioPartida.h"
#include "render/FrameBufferObject.h"
#include "render/HeadUpDisplayFake.h"
#include "render/NoInverseMatrix.h"
#include "render/PostFX.h"
#include "render/SistemaVentanas_interface.h"
#include "rules/EventosReglas.h"
#include "rules/ReglasBillar.h"
#include "scene/Luz.h"
#include "scene/ReglaTextura.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureLoader.h"
#include "scene/TextureStage.h"
#include "scenegfx/DescripcionMaterial.h"
#include "scenegfx/EventosMotorGrafico.h"
#include "scenegfx/ObjetoDinamico.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace {

// The handler that builds a material in gamma space when one of its maps is a lightmap of the
// set `lightmap` (the table's lightmap name and "_"); its counterpart removes the define again
// once the material is built.
EmisorMotorGrafico::Handler lightmapGammaHandler(std::string lightmap) {
    return [lightmap = std::move(lightmap)](const EmisorMotorGrafico::EventData& e) {
        if (!e.data || !e.data->descripcion) return;
        for (const DescripcionMaterial::Mapa& mapa : e.data->descripcion->mapas) {
            if (mapa.ruta.find(lightmap) != std::string::npos) {
                ShaderInfo::setDefine(kGammaLightmapsDefine, "");
                return;
            }
        }
    };
}

/// The number of the ball the called-ball marker last marked (process-wide, as the marker's
/// smoothing restarts when the called ball changes).
std::int32_t ultimaBolaMarcada = -1;

/// The sponsor slots the renaming rules take at most.
constexpr std::size_t kMaxRanurasPatrocinio = 100;

/// The rack-template materials' texture and program; `programa` empty or missing leaves the
/// material without one.
void prepararMaterialRack(Material3D& material, const char* programa) {
    material.removeTextureStage(-1);
    material.program.release();
    auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
    material.addTextureFromFile(OGL::RUTA_TEXTURA_RACK, etapa);
    material.opacity = 1.0f;
    bool construido = false;
    try {
        construido = material.program.build(ShaderInfo(programa));
    } catch (const std::exception&) {
        // A missing or broken program leaves the material drawn without one.
        material.program.release();
    }
    if (construido && material.program.use()) {
        const auto id = static_cast<GLuint>(material.program.getId());
        glUniform1i(glGetUniformLocation(id, "colormap"), 0);
        glUniform1f(glGetUniformLocation(id, "opac"), 1.0f);
        if (forcedShaderProgram() == -1) glUseProgram(0);
    }
}

/// The two triangles of the called markers, at alphas `a1` and `a2`, in colour (r, g, b).
void triangulosMarcador(float r, float g, float b, float a1, float a2) {
    glBegin(GL_TRIANGLES);
    glColor4f(r, g, b, a1);
    glVertex3f(0.0008f, 0.0f, 0.006f);
    glVertex3f(0.0008f, 0.008f, 0.0265f);
    glVertex3f(0.0008f, -0.008f, 0.0265f);
    glColor4f(r, g, b, a2);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.013f, 0.03f);
    glVertex3f(0.0f, -0.013f, 0.03f);
    glEnd();
}

/// Turns the current matrix about z so that its x axis looks from `desde` toward `hacia`.
void girarHacia(const Vector3d& desde, const Vector3d& hacia) {
    const double angulo = std::atan2(hacia.y - desde.y, hacia.x - desde.x) * 180.0 / M_PI;
    glRotated(angulo, 0.0, 0.0, 1.0);
}

/// Flat-colour drawing state for the markers, put back afterwards.
class EstadoMarcador {
public:
    EstadoMarcador() {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPushMatrix();
    }
    ~EstadoMarcador() {
        glPopMatrix();
        glPopAttrib();
    }
    EstadoMarcador(const EstadoMarcador&) = delete;
    EstadoMarcador& operator=(const EstadoMarcador&) = delete;
};

}  // namespace

// ---- match load ------------------------------------------------------------------------------

void OGL::loadTable() {
    auto progreso = [this](std::int32_t texto, float valor) { setLoadingProgress(textosMisc_.getText(texto), valor); };

    // 1. Black clear colour and the free camera; every orbit camera turns to the table's centre
    //    from where its eye is.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    indiceCamara_ = 3;
    for (const std::shared_ptr<Camara>& camara : camaras_)
        if (CameraHandlingParamsCircular* orbita = camara ? camara->circular() : nullptr) orbita->setTarget({0, 0, 0});

    // 2. The menu music takes over from whatever plays.
    if (controlSonido_) {
        controlSonido_->fadeOutMusic(2000);
        controlSonido_->startMenuMusic();
    }

    // 3. The render size of the match.
    tamanoPartida_ = tamanoVistaActual();

    // 4. Frame targets, the global constants and a fresh snapshot; the fixed wait lets the
    //    match thread finish its own set-up.
    bombear();
    rebuildSmaa();
    rebuildMultisampleTarget();
    bombear();
    globalShaderConstants().clear();
    leerInstantaneaCarga();
    bombear();
    esperar(esperaCargaMs);

    // 5. Online competitors' avatars.
    if (juego_ && juego_->modoOnlineActivo()) {
        for (Jugador* competidor : juego_->jugadores) {
            if (!competidor || !competidor->isOnline() || competidor->getUid() == 0) continue;
            std::string ruta;
            requestOnlineAvatar(std::to_string(competidor->getUid()), competidor->getAvatarHash(), ruta);
        }
    }

    // 6. The venue's reverb.
    bombear();
    if (escenarioPartida_) escenarioPartida_->aplicarReverb();

    // 7. Quality constants of the programs built from now on.
    if (config_.bloom) ShaderInfo::setDefine("CFG_HDR", "");
    renderQuality().shadows = config_.shadows;
    if (mesa_) {
        ShaderInfo::setDefineFloat("tableWidth", static_cast<float>(mesa_->ancho()));
        ShaderInfo::setDefineFloat("tableLength", static_cast<float>(mesa_->largo()));
    }

    // 8. The venue.
    progreso(2, 5.0f);
    if (escenarioPartida_) escenarioPartida_->liberarGfx();
    setUpVenueForMatch();
    bombear();

    // 9. Without the venue's own lighting, one strong spot above the table.
    if (!config_.lights && escenarioPartida_ && !escenarioPartida_->luces().empty()) {
        auto luz = std::make_shared<Spotlight>("__DEFAULT_LIGHT");
        luz->matriz[12] = 0.0f;
        luz->matriz[13] = 0.0f;
        luz->matriz[14] = 3.0f;
        luz->posicion = {0.0f, 0.0f, 3.0f};
        luz->intensidad = 15.0f;
        luz->factorApertura = 2.2f;
        luz->corte = 16.0f;
        luz->proyectaSombras = 0;
        luz->dinamica = 0;
        escenarioPartida_->luces().push_back(std::move(luz));
        // The programs built from now on (the table's, the balls') light with it too.
        setShaderLights(escenarioPartida_->luces());
    }

    // 10. The table.
    progreso(4, 22.0f);
    if (mesa_) mesa_->descargarGfx();
    loadTableGfx();
    bombear();
    measureClothColor();

    // 11. The balls.
    progreso(3, 28.0f);
    juegoBolasGfx_.reset();
    bolasGfx_ = nullptr;
    loadBallGfx();

    // 12. The cues not loaded yet, in competitor, player and cue order.
    progreso(5, 55.0f);
    std::vector<Taco*> tacos = currentCues();
    std::erase_if(tacos, [](const Taco* taco) { return taco->gfxCargado(); });
    applyQualityGlobals();
    float avance = 55.0f;
    for (Taco* taco : tacos) {
        taco->cargarGfx(false, {});
        if (pantallaCargaActiva()) {
            avance += 36.0f / static_cast<float>(tacos.size());
            progreso(5, avance);
        }
    }

    // 13. The rules' graphics and their reload requests.
    progreso(6, 91.0f);
    if (ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr) {
        RenderQuality& q = renderQuality();
        q.shaderQuality = 4;
        q.textureQuality = 4;
        q.maxLights = 8;
        q.maxLightsPerObject = 4;
        q.shadowTextureQuality = 4;
        q.reflectionTextureQuality = 4;
        q.anisotropy = 4;
        cargarGraficosReglas(*reglas);
        if (const RackBolas* juego = juegoBolas()) reglas->setMapaReglas(juego->colours);
        if (suscripcionesReglas_.size() >= MAX_SUSCRIPCIONES_REGLAS) throw std::length_error("list too long");
        // The rules are the scene's selectable object: the event that a drill set raises when a
        // drill starts and when the player asks for another one reloads their graphics and is
        // their selection, which opens the room's choice list of their sub-rule sets.
        const std::uint64_t id = reglas->subscribe(billiardsRules::events::Event::EVENTO_RECARGAR_REGLAS,
                                                   [this, seleccion = avisoSeleccion()](auto) {
                                                       if (juego_) juego_->publicarTarea([this] { recargarGfxReglas(); });
                                                       seleccion();
                                                   });
        suscripcionesReglas_.emplace_back(reglas, id);
    }

    // 14. The head-up display.
    progreso(7, 92.0f);
    createHud();
    progreso(8, 93.0f);
    progreso(9, 94.0f);

    // 15. Pending textures, then the reflecting objects.
    waitForTextureLoads();
    if (config_.texReflections > 0) collectReflectiveObjects();

    // 16. Warm-up and the end of the loading screen.
    progreso(10, 100.0f);
    warmUpScenes();
    bombear();
    finishLoadingScreen();
    bombear();
    rebuildDepthOfField();
    if (controlSonido_) controlSonido_->stopMenuMusic();
}

std::vector<Taco*> OGL::currentCues() const {
    std::vector<Taco*> tacos;
    if (!juego_) return tacos;
    for (Jugador* competidor : juego_->jugadores) {
        if (!competidor) continue;
        std::vector<Jugador*> miembros = competidor->getMiembros();
        if (miembros.empty()) miembros.push_back(competidor);
        for (Jugador* jugador : miembros)
            if (jugador)
                for (const auto& taco : jugador->getTacosActuales())
                    if (taco) tacos.push_back(taco.get());
    }
    return tacos;
}

void OGL::unloadTable() {
    auto progreso = [this](std::int32_t texto, float valor) { setLoadingProgress(textosMisc_.getText(texto), valor); };

    // 1.
    leerInstantaneaCarga();
    progreso(11, 0.0f);

    // 2. The table and the rack-template materials.
    if (mesa_) mesa_->descargarGfx();
    for (Material3D* m : {&materialLineaTira_, &materialLineaMarca_}) {
        m->removeTextureStage(-1);
        m->program.release();
    }
    progreso(12, 25.0f);

    // 3. The venue and the match textures it was given.
    texturaJugadores_.reset();
    texturaMarcador_.reset();
    if (escenarioPartida_) {
        escenarioPartida_->liberarGfx();
        escenarioPartida_->liberarTexturasPartida();
    }
    progreso(13, 50.0f);

    // 4. The balls, their sounds and their reflection fix.
    coloresBolas_.clear();
    if (controlSonido_) controlSonido_->clearBallSounds();
    dibujablesBolas_.clear();
    if (juegoBolasGfx_) juegoBolasGfx_->descargarGfx();
    juegoBolasGfx_.reset();
    bolasGfx_ = nullptr;
    arreglarReflejos_.reset();
    progreso(14, 75.0f);

    // 5. Every cue of every player.
    for (Taco* taco : currentCues()) taco->descargarGfx();
    progreso(15, 95.0f);
    progreso(10, 100.0f);

    // 6. The rules and their subscriptions.
    if (ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr) descargarGraficosReglas(*reglas);
    for (auto& [emisor, id] : suscripcionesReglas_)
        if (emisor) emisor->unsubscribe(id);
    suscripcionesReglas_.clear();

    // 7. Back to the state outside a match.
    if (ventanas_) ventanas_->ocultarVentanasJuego();
    hud_ = std::make_unique<HeadUpDisplayFake>();
    objetivoMultimuestra_.reset();
    smaa_.reset();
    vaciarLocuciones();
    glClearColor(0.9f, 0.9f, 0.9f, 0.0f);
}

// ---- the table's graphics ----------------------------------------------------------------------

void OGL::registerSponsorTextures(const std::vector<std::vector<std::string>>& listas,
                                  const std::vector<std::string>& excluidos) {
    const std::size_t ranuras = std::min(listas.size(), kMaxRanurasPatrocinio);
    for (std::size_t i = 1; i <= ranuras; ++i) {
        std::size_t j = 1;
        for (const std::string& nombre : listas[i - 1]) {
            if (std::find(excluidos.begin(), excluidos.end(), nombre) != excluidos.end()) continue;
            apilarReglaTextura({"phSponsor_" + std::to_string(i) + "_" + std::to_string(j) + "_",
                                nombre + "_" + std::to_string(i) + "_", ".pngx"});
            ++j;
        }
    }
}

void OGL::loadTableGfx() {
    // 1. Quality of the table's content.
    fijarCalidadContenido(config_.shTable, config_.texTable, config_.gmtTable);

    if (mesa_) {
        // 2-4. The renaming rules of this load: sponsors, lightmaps, the cloth brand.
        registerSponsorTextures(listasPatrocinio(), {mesa_->manufacturer});
        const std::string lightmapEscenario = escenarioPartida_ ? escenarioPartida_->nombreLightmap() : std::string();
        apilarReglaTextura({"generic_", lightmapEscenario + "_" + mesa_->lightmapPrefix + "_", ""});
        if (escenarioPartida_ && escenarioPartida_->usaSponsorEnTapete() && mesa_->tapete)
            apilarReglaTextura({"ph_clothbrand", "clothbrand_" + toLower(mesa_->tapete->maker), ".pngx"});

        // 5-6. The table's own load, with the lightmaps' colour space of this venue; the rules
        //      go even when the load fails.
        if (escenarioPartida_ && escenarioPartida_->usaLightmapsGammaAntigua(*mesa_))
            ShaderInfo::setDefine(kGammaLightmapsDefine, "");
        else
            ShaderInfo::removeDefine(kGammaLightmapsDefine);
        try {
            mesa_->cargarGfx(false, {});
        } catch (...) {
            quitarReglasTextura();
            ShaderInfo::removeDefine(kGammaLightmapsDefine);
            throw;
        }
        quitarReglasTextura();

        // 7-8. The table's size for the programs built later, and its cushion sounds.
        ShaderInfo::setDefineFloat("TABLE_WIDTH", static_cast<float>(mesa_->ancho()));
        ShaderInfo::setDefineFloat("TABLE_LENGTH", static_cast<float>(mesa_->largo()));
        if (controlSonido_) {
            std::array<float, 4> bajo{}, alto{};
            std::copy_n(mesa_->cushionSoundLow.begin(), std::min<std::size_t>(4, mesa_->cushionSoundLow.size()),
                        bajo.begin());
            std::copy_n(mesa_->cushionSoundHigh.begin(), std::min<std::size_t>(4, mesa_->cushionSoundHigh.size()),
                        alto.begin());
            controlSonido_->setCushionResponse(mesa_->cushionSoundMultiplier, bajo, alto);
        }
    }

    // 9. The rack-template materials.
    prepararMaterialRack(materialLineaTira_, RUTA_SHADER_RACK);
    prepararMaterialRack(materialLineaMarca_, RUTA_SHADER_RACK_SOMBRA);

    // 10. New aim-line heights.
    // (The generator's range excludes its upper end: one step past it includes 0.00042.)
    utiles_random::RandomGenerator generador(kAlturaLineaMinima, std::nextafter(kAlturaLineaMaxima, 1.0));
    generador.reseed(static_cast<std::uint32_t>(std::time(nullptr)));
    alturasLinea_.assign(kNumAlturasLinea, 0.0f);
    for (float& h : alturasLinea_) h = static_cast<float>(generador.draw());

    // 11.
    ShaderInfo::removeDefine(kGammaLightmapsDefine);
}

// ---- the ball graphics -------------------------------------------------------------------------

std::unique_ptr<BilliardsBallsetGfx> OGL::crearGraficosBolas(const RackBolas& juego) {
    return std::make_unique<BilliardsBallsetGfx>(juego);
}

RackBolas* OGL::juegoBolas() const { return juego_ ? juego_->bolas : nullptr; }

double OGL::rumboTacoActual() const { return instantanea_.taco ? instantanea_.taco->direction : 0.0; }

void OGL::loadBallGfx() {
    // 1. The ball shadow: the venue's own texture first.
    std::string sombra = RUTA_SOMBRA_BOLAS_COMUN;
    if (escenarioPartida_) {
        const std::string propia = escenarioPartida_->carpeta() + "\\sombraBolas.tga";
        if (fileExists(propia) || fileExists(propia + "x")) sombra = propia;
    }
    texturaSombra_ = sombra;
    if (sombraBolas_) {
        sombraBolas_->material.removeTextureStage(-1);
        auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
        sombraBolas_->material.addTextureFromFile(sombra, etapa);
    }

    // 2. Quality of the balls' content.
    fijarCalidadContenido(config_.shBalls, config_.texBalls, config_.gmtBalls);

    const RackBolas* juego = juegoBolas();
    if (!juego) return;

    // 3. New ball graphics with their drawables.
    dibujablesBolas_.clear();
    juegoBolasGfx_ = crearGraficosBolas(*juego);
    bolasGfx_ = juegoBolasGfx_.get();
    juegoBolasGfx_->cargarGfx();
    juegoBolasGfx_->registrarDibujables(dibujablesBolas_);
    // Every ball takes the venue's irradiation factors, into its programs too.
    const std::array<float, 4> irradiacion =
        escenarioPartida_ ? escenarioPartida_->factoresIrradiacionBolas() : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    juegoBolasGfx_->forEachBall([&irradiacion](BilliardsBallGfx& g) {
        g.irradiationFactors = irradiacion;
        g.enviarFactoresIrradiacion();
    });

    // 4. The ball shader's options.
    arreglarReflejos_.reset();
    limiteVecinos_ = 0;
    if (const Material3D* material = juegoBolasGfx_->materialPrimero()) {
        for (const auto* lista : {&material->program.vertexDefines, &material->program.fragmentDefines}) {
            for (const ShaderDefine& d : *lista) {
                if (d.name == "BALLS_IRRADIATION") limiteVecinos_ = std::atoi(d.value.c_str());
                if (d.name == "FIX_BALL_REFLECTIONS" && !arreglarReflejos_) {
                    const auto tam = tamanoVistaActual();
                    arreglarReflejos_ = std::make_unique<FXReflectionsFix>(objetivoFrame_, TamanoPost{tam[0], tam[1], 0, 0});
                }
            }
        }
    }

    // 5.
    rebuildBallColourTable();

    // 6. Impact and rolling sounds: snooker and British pool sets sound heavier.
    if (!controlSonido_) return;
    const bool pesadas = (juego->gameTypeMask & (2 | 4)) != 0;
    const std::string n = pesadas ? "3" : "2";
    const std::string carpeta = "..\\data\\sound\\game\\";
    controlSonido_->setBallHitSounds(carpeta + "choqueBolas" + n + ".wav", static_cast<int>(juego->balls.size()), 1);
    controlSonido_->setBallHitSounds(carpeta + "choqueBolas" + n + "-2.wav", 2, 2);
    controlSonido_->setBallHitSounds(carpeta + "choqueBolas" + n + "-4.wav", 1, 4);
    controlSonido_->setBallHitSounds(carpeta + "choqueBolas" + n + (pesadas ? "-4.wav" : "-8.wav"), 1, 8);
    controlSonido_->setRollingSounds(carpeta + "ball_rolling.wav", static_cast<int>(juego->balls.size()));
    applySoundSettings(VolumenesSonido::de(config_));
}

void OGL::rebuildBallColourTable() {
    coloresBolas_.clear();
    const RackBolas* juego = juegoBolas();
    if (!juego) return;
    for (const Bola& b : juego->balls) coloresBolas_[b.number] = juego->colours.at(b.number);
}

// ---- loading screen ------------------------------------------------------------------------------

void OGL::finishLoadingScreen() {
    if (!ventanas_) return;
    ventanas_->pantallaMostrada = 0;
    while (ventanas_->terminarPantallaCarga()) setLoadingProgress(textosMisc_.getText(10), 100.0f);
    ventanas_->pantallaMostrada = 1;
    ventanas_->ocultarPantallaCarga();
    if (juego_ && juego_->jugadorLocal) ventanas_->prepararVentanaPartida();
    if (juego_ && juego_->esVistaReplay()) {
        ventanas_->mostrarVentanasReplay();
    } else {
        const bool visible = ventanas_->prepararVentanaJuegoOculta();
        ventanas_->pantallaMostrada = visible ? 1 : 0;
    }
}

// ---- steps that other parts fill in ------------------------------------------------------------

void OGL::leerInstantaneaCarga() {
    if (!juego_) return;
    // The table and the venue of the match (the snapshot points at the same records).
    mesa_ = juego_->mesa;
    escenario_ = juego_->escenario;
}

void OGL::setUpVenueForMatch() {
    texturaJugadores_.reset();
    texturaMarcador_.reset();

    // 1-2. The venue's quality, its light budget cut to 2 on drivers with few varying floats.
    fijarCalidadContenido(config_.shLocation, config_.texLocation, config_.gmtLocation);
    renderQuality().crowdQuality = config_.crowd;

    // 3. The cloth's colour for every program built from now on.
    if (const ColorTapete* color = mesa_ && mesa_->tapete ? mesa_->tapete->colorActual() : nullptr) {
        const std::vector<float>& c = color->components;
        ShaderInfo::setDefineVec3("CLOTH_COLOR", c.size() > 0 ? c[0] : 0.0f, c.size() > 1 ? c[1] : 0.0f,
                                  c.size() > 2 ? c[2] : 0.0f);
    }
    if (!escenarioPartida_) return;

    // 4-5. The renaming rules of the venue's load: the match's sponsors and this table's
    //      lightmaps in place of the generic ones.
    registerSponsorTextures(listasPatrocinio(), {});
    apilarReglaTextura({"generic_", (mesa_ ? mesa_->lightmapPrefix : std::string()) + "_", ""});

    // 6-9. The venue's values for this table, then its own set-up with the lightmap handlers;
    //      the rules, the handlers and the gamma define go even when the set-up fails.
    std::vector<std::uint64_t> suscripciones;
    const auto deshacer = [&suscripciones] {
        quitarReglasTextura();
        for (std::uint64_t& id : suscripciones) emisorMotorGrafico().unsubscribe(id);
        ShaderInfo::removeDefine(kGammaLightmapsDefine);
    };
    try {
        if (mesa_) escenarioPartida_->configurarParaMesa(*mesa_);
        suscripciones = subscribeLightmapHandlers();
        escenarioPartida_->configurar();
    } catch (...) {
        deshacer();
        throw;
    }
    deshacer();

    // 10. The crowd's murmur starts over the next 10 s, at the crowd volume.
    if (MatchAudience* publico = escenarioPartida_->publico()) {
        const auto ahora = static_cast<std::uint32_t>(platform::programClockMs());
        publico->beginLevelChange(1, ahora);
        publico->retemporizarCambioNivel(10000, ahora);
        publico->updateMurmur();
        publico->applyVolume("", config_.sndCrowd);
    }

    // 11. The venue's exposure for the final composition.
    if (compositor_) {
        ToneParams valores = compositor_->toneParams();
        valores.exposure = escenarioPartida_->exposicion().value_or(kExposicionPorDefecto);
        compositor_->setToneParams(valores);
    }

    // 12. The ambience volume.
    escenarioPartida_->setGananciaSonidos("", config_.sndAmbiance);

    // 13. The LED screens the match paints: the competitors (painted now) and the score.
    texturaJugadores_ = escenarioPartida_->texturaPantalla("PLAYERS_TEX");
    texturaMarcador_ = escenarioPartida_->texturaPantalla("SCOREBOARD_TEX");
    repaintPlayersTexture();
}

std::vector<std::uint64_t> OGL::subscribeLightmapHandlers() {
    if (!escenarioPartida_ || !mesa_ || !escenarioPartida_->usaLightmapsGammaAntigua(*mesa_)) return {};
    using Evento = RavizedadEvuRuroro::Events::Event;
    EmisorMotorGrafico& emisor = emisorMotorGrafico();
    return {emisor.subscribe(Evento::kMaterialEmpieza, lightmapGammaHandler(mesa_->lightmapPrefix + "_")),
            emisor.subscribe(Evento::kMaterialTermina,
                             [](const EmisorMotorGrafico::EventData&) { ShaderInfo::removeDefine(kGammaLightmapsDefine); })};
}

bool OGL::pantallaCargaActiva() const { return vista_ && vista_->estadoActual && vista_->estadoActual->numero() == 3; }

void OGL::esperar(std::uint32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void OGL::recargarGfxReglas() {
    ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr;
    if (!reglas) return;
    descargarGraficosReglas(*reglas);
    cargarGraficosReglas(*reglas);
}

std::vector<ElementoJuegoGrafico*> OGL::graficosBolas() {
    std::vector<ElementoJuegoGrafico*> graficos(dibujablesBolas_.begin(), dibujablesBolas_.end());
    return graficos;
}

// ---- called-ball and called-pocket markers ---------------------------------------------------------

void OGL::drawCalledBallMarker(const Vector3d& punto) {
    ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr;
    const RackBolas* juego = juegoBolas();
    if (!reglas || !juego || !reglas->flagReglasC()) return;
    const std::int32_t numero = reglas->getBolaNominada();
    const Bola* b = nullptr;
    for (const Bola& candidata : juego->balls)
        if (candidata.number == numero) b = &candidata;
    if (!b) return;

    // 1-2. The marker's strength follows how fast the aim turns.
    SmoothingRecord& suavizado = suavizados_[0];
    if (b->number != ultimaBolaMarcada) {
        ultimaBolaMarcada = b->number;
        suavizado.ultimoTiempo = relojFrame_;
        suavizado.ultimoMovimiento = relojFrame_;
    }
    const double v = smoothingStep(suavizado, relojFrame_, rumboTacoActual(), true);

    const EstadoMarcador estado;
    const double r = b->radius;
    if (vistaPlanta()) {
        // 3. A red ring around the ball.
        glColor4f(1.0f, 0.0f, 0.0f, 0.6f);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 20; ++k) {
            const double a = 2.0 * M_PI * k / 20.0;
            glVertex3d(b->position.x + 1.8 * r * std::cos(a), b->position.y + 1.8 * r * std::sin(a), 0.8 * r);
        }
        glEnd();
    } else if (v > 0.0) {
        // 4. Two green triangles above the ball, turned toward the viewer.
        const Vector3d centro{b->position.x, b->position.y, b->position.z + 2.0 * r + 0.01};
        glTranslated(centro.x, centro.y, centro.z);
        girarHacia(centro, punto);
        triangulosMarcador(0.0f, 1.0f, 0.0f, static_cast<float>(0.3 * v), static_cast<float>(0.7 * v));
    }
}

void OGL::drawCalledPocketMarker(const Vector3d& punto) {
    ReglasBillar* reglas = juego_ ? juego_->reglas : nullptr;
    if (!reglas || !mesa_ || !mesa_->fisicaCargada()) return;
    const std::int32_t tronera = reglas->getTroneraNominada();
    if (tronera < 1) return;
    const Mesa::DescriptorTronera d = mesa_->getTronera(tronera);
    const Vector3d a = d.centro;
    const Vector3d b = d.centro;

    const EstadoMarcador estado;
    if (vistaPlanta()) {
        // 1. A flat red arrow pointing from the pocket toward the table's centre.
        const double c = std::atan2(-a.y, -a.x) * 180.0 / M_PI;
        const double giro = b.y >= 0.0 ? c - 90.0 : 180.0 - (c - 90.0);
        glTranslated(b.x, b.y, 0.06);
        glRotated(giro, 0.0, 0.0, 1.0);
        glScaled(1.2, 1.2, 1.2);
        for (const auto& [alfa, ancho, largo, bajada] :
             {std::array<float, 4>{0.25f, 0.015f, 0.068f, 0.0f}, std::array<float, 4>{0.5f, 0.025f, 0.078f, 0.001f}}) {
            glColor4f(1.0f, 0.0f, 0.0f, alfa);
            glBegin(GL_TRIANGLES);
            glVertex3f(-ancho, 0.0f, -bajada);
            glVertex3f(ancho, 0.0f, -bajada);
            glVertex3f(0.0f, -largo, -bajada);
            glEnd();
        }
    } else {
        // 2. The called-ball triangles in yellow above the pocket.
        const Vector3d centro{b.x, b.y, 0.07};
        glTranslated(centro.x, centro.y, centro.z);
        girarHacia(centro, punto);
        triangulosMarcador(1.0f, 1.0f, 0.0f, 0.3f, 0.7f);
    }
}

// ---- environment-map utilities -------------------------------------------------------------------

std::array<Vector3d, 3> OGL::viewBasisFromModelview() {
    Matrix4f vista;
    glGetFloatv(GL_MODELVIEW_MATRIX, vista.data());
    Matrix4f inversa;
    if (!invertMatrix4Checked(vista, inversa)) throw NoInverseMatrix();
    std::array<Vector3d, 3> base;
    for (int c = 0; c < 3; ++c) {
        const double x = inversa[4 * c], y = inversa[4 * c + 1], z = inversa[4 * c + 2];
        base[static_cast<std::size_t>(c)] = {x, -z, y};
    }
    return base;
}

namespace {

/// How each face of a cube map was rendered (orientarCaraCubo): the world directions of its
/// picture's right and up and of its view.
struct MarcoCara {
    std::array<int, 3> derecha, arriba, vista;
};
constexpr std::array<MarcoCara, 6> kMarcosCara{{
    {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
}};

int productoEscalar(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::array<int, 3> opuesto(const std::array<int, 3>& a) { return {-a[0], -a[1], -a[2]}; }

}  // namespace

OGL::DisposicionCara OGL::cubeCrossFaceLayout(std::int32_t cara) {
    // Each face sits in the centre cell of the cross with its four neighbours around it (above,
    // right, below, left). The cell beyond an edge shows what the face's view turned a quarter
    // over that edge sees; its right and up are worked out from the face's own directions, and
    // the neighbour's picture is turned until its right points there.
    DisposicionCara d;
    if (cara < 1 || cara > 6) return d;
    constexpr float t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
    d.coordenadas = {{{t1, t1}, {t2, t1}, {t2, t2}, {t1, t2}}};
    const MarcoCara& c = kMarcosCara[static_cast<std::size_t>(cara - 1)];
    // Per side: the direction it looks at, and the right and up its cell stands for.
    const std::array<std::array<std::array<int, 3>, 3>, 4> lados{{
        {c.arriba, c.derecha, opuesto(c.vista)},
        {c.derecha, opuesto(c.vista), c.arriba},
        {opuesto(c.arriba), c.derecha, c.vista},
        {opuesto(c.derecha), c.vista, c.arriba},
    }};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t n = 0; n < 6; ++n) {
            if (kMarcosCara[n].vista != lados[i][0]) continue;
            d.vecinas[i] = static_cast<std::int32_t>(n + 1);
            const int a = productoEscalar(kMarcosCara[n].derecha, lados[i][1]);
            const int b = productoEscalar(kMarcosCara[n].derecha, lados[i][2]);
            d.giros[i] = a == 1 ? 0 : b == 1 ? 1 : a == -1 ? 2 : 3;
        }
    }
    return d;
}

std::array<std::array<float, 2>, 4> OGL::coordenadasGiradas(std::int32_t giros) {
    // A corner (px, py) of the square, each -1 or 1, shows the picture's point
    // (px cos + py sin, -px sin + py cos).
    const int g = ((giros % 4) + 4) % 4;
    static constexpr std::array<int, 4> cosenos{1, 0, -1, 0}, senos{0, 1, 0, -1};
    const int co = cosenos[static_cast<std::size_t>(g)], se = senos[static_cast<std::size_t>(g)];
    static constexpr std::array<std::array<int, 2>, 4> esquinas{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    std::array<std::array<float, 2>, 4> t{};
    for (std::size_t i = 0; i < 4; ++i) {
        const int px = esquinas[i][0], py = esquinas[i][1];
        t[i] = {0.5f * static_cast<float>(1 + px * co + py * se), 0.5f * static_cast<float>(1 - px * se + py * co)};
    }
    return t;
}

void OGL::drawCentre(const SimpleTextureInterface& textura, int borde) {
    const float ancho = static_cast<float>(std::max(textura.getWidth(), 1));
    const float alto = static_cast<float>(std::max(textura.getHeight(), 1));
    const float s1 = static_cast<float>(borde) / ancho, s2 = (ancho - static_cast<float>(borde)) / ancho;
    const float t1 = static_cast<float>(borde) / alto, t2 = (alto - static_cast<float>(borde)) / alto;
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textura.getTextureId()));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(s1, t2);
    glVertex2f(0.0f, 1.0f);
    glTexCoord2f(s1, t1);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s2, t1);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(s2, t2);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
