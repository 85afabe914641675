// The venue during one match: configurar, the sounds, the events and warnings, the LED screens
// and liberarGfx. Graphics thread only; billiards events reach the venue's queue from the match
// thread and are drained here.
#include "content/Escenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

#include "content/MatchAudience.h"
#include "content/SonidosEscenario.h"
#include "foundation/DefinicionSonido.h"
#include "foundation/EventoTurno.h"
#include "foundation/FileHelpers.h"
#include "foundation/PropertyTreeHelpers.h"
#include "foundation/TextUtils.h"
#include "match/MatchTimeout.h"
#include "scene/Luz.h"
#include "scene/RenderQuality.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "scene/TextureStage.h"
#include "scenegfx/DescripcionMaterial.h"
#include "scenegfx/Escena.h"
#include "scenegfx/EventosMotorGrafico.h"
#include "scenegfx/Objeto3d.h"

namespace pt = boost::property_tree;

namespace {

// Names of the time-out sounds, in the order of their slots.
const char* const kNombresTiempo[4] = {"first", "last", "extension", "timeout"};
// These values index both kNombresTiempo and sonidosTiempo_, and getSonidoTiempo relies on the two
// arrays agreeing, so a new or moved slot must change the enum and the name table together.
enum SlotTiempo { kPrimero = 0, kUltimo = 1, kExtension = 2, kAgotado = 3 };

// Three floats at `clave` of the document (missing elements 0), else `porDefecto`.
std::array<float, 3> vec3(const pt::ptree& doc, const std::string& clave, std::array<float, 3> porDefecto) {
    // An absent key and a node without children both give the default, so a single number written
    // in place of an array counts as no value. An array of 0.4 and 0.5 gives 0.4, 0.5, 0; elements
    // after the third are ignored, and an element that is not a number throws.
    const auto nodo = doc.get_child_optional(clave);
    if (!nodo || nodo->empty()) return porDefecto;
    std::array<float, 3> v{0.0f, 0.0f, 0.0f};
    std::size_t i = 0;
    for (const auto& [k, hijo] : *nodo) {
        if (i == 3) break;
        v[i++] = hijo.get_value<float>();
    }
    return v;
}

// The texts of the array at `clave` of `nodo`.
std::vector<std::string> textos(const pt::ptree& nodo, const std::string& clave) {
    std::vector<std::string> lista;
    if (const auto hijo = nodo.get_child_optional(clave))
        for (const auto& [k, v] : *hijo) lista.push_back(v.data());
    return lista;
}

// A vec3 or vec2 uniform as a parameter record.
ShaderParam parametro(const char* nombre, int tipo, std::initializer_list<float> valores) {
    ShaderParam p;
    p.name = nombre;
    p.kind = tipo;
    std::copy(valores.begin(), valores.end(), p.values.begin());
    return p;
}

// Sets `parametros` on the object's own program, made current for the calls when none is.
void fijarUniformes(Objeto3d& objeto, std::initializer_list<ShaderParam> parametros) {
    const ProgramaActivo activo(objeto.material.program);
    for (const ShaderParam& p : parametros) objeto.material.program.setUniform(p);
}

// The cloth defines: document key, define name, default.
struct DefineTela {
    const char* clave;
    const char* define;
    float porDefecto;
};
// Each row is read in one loop of configurar, first under its key and then, for old-gamma tables,
// under the key with "_gamma" added. A constant added here therefore gets both forms without
// further code.
const DefineTela kDefinesTela[] = {
    {"cloth.light", "clothLightIntensity", 1.0f},
    {"cloth.gamma", "gamma_illumination", 1.0f},
    {"cloth.rackTemplateIlluminationFactor", "rackTemplateIlluminationFactor", 1.0f},
    {"cloth.sponsorLight", "clothSponsorLightIntensity", 1.0f},
    {"cloth.irradiation", "clothIrradiationFactor", 1.0f},
    {"cloth.autoIrradiation", "clothAutoIrradiationFactor", 0.0f},
    {"cloth.autoIrradiationLumLimit", "clothAutoIrradiationLumLimit", 20000.0f},
};

}  // namespace

bool Escenario::cargarGfx(bool bandera, const std::vector<std::string>& nombres) { return configurar(bandera, nombres); }

bool Escenario::descargarGfx() { return liberarGfx(); }

void Escenario::setGainFactor(const std::string& nombreGanancia, float valor) { setGananciaSonidos(nombreGanancia, valor); }

bool Escenario::configurar(bool bandera, const std::vector<std::string>&) {
    // 1-2. A fresh document and handler list; a new crowd.
    configurado_ = true;
    // configurado_ is already true at this point, before anything that can throw, so liberarGfx
    // still releases what a failed set-up left behind. The sound lists and the running animations
    // are not emptied here but in liberarGfx, which has to run between two set-ups.
    manejadoresTurno_.clear();
    documentoGfx_.clear();
    const pt::ptree raiz = properties.getChild("");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    publico_ = sonidosEscenario().crearPublico(raiz.get<std::int32_t>("sounds.crowd.coughs.minSeparation", 0),
                                               raiz.get<std::int32_t>("sounds.crowd.coughs.maxSeparation", 0));

    // 3-4. The light budget joins the match's values; the profiles build the document.
    ConfigValue luces;
    // The light budget must be among the values before fusionarInclude runs, because the profile
    // conditions are tested against valores_ during that merge. It is stored as a real number, so
    // a budget of 4 is compared as 4.0.
    luces.name = "maxLights";
    luces.type = ConfigValue::Real;
    luces.realValue = static_cast<float>(renderQuality().maxLights);
    valores_.push_back(luces);
    if (const auto perfiles = raiz.get_child_optional("gfxProfiles")) fusionarInclude(documentoGfx_, valores_, *perfiles);

    // 5. The lights to keep.
    listaLuces_ = textos(documentoGfx_, "lights");
    // An explicit "lights" list wins over "lightsCfg". Otherwise the first entry whose condition
    // is absent or true is taken and the search stops, even if its own list is empty. With
    // conditions false, true, true the second entry is used, so an entry without a condition hides
    // all those after it and belongs last.
    if (listaLuces_.empty()) {
        if (const auto configuraciones = documentoGfx_.get_child_optional("lightsCfg")) {
            for (const auto& [k, entrada] : *configuraciones) {
                const auto condicion = entrada.get_child_optional("condition");
                if (condicion && !castToBool(*condicion, valores_)) continue;
                listaLuces_ = textos(entrada, "lights");
                break;
            }
        }
    }

    // 6. Ball irradiation, each value kept when the document has none.
    const char* const irradiacion[4] = {"colorFactor", "shadowFactor", "totalFactor", "power"};
    // The order of the names is the index order of irradiacion_, which getIrradiacionColor,
    // getIrradiacionSombra, getIrradiacionTotal and getIrradiacionPotencia read as 0 to 3.
    for (int i = 0; i < 4; ++i)
        irradiacion_[i] = documentoGfx_.get<float>(std::string("balls.irradiation.") + irradiacion[i], irradiacion_[i]);

    // 7-8. The lighting constants.
    ShaderInfo::setDefines(useOldGamma_);
    const auto a = vec3(documentoGfx_, "ambient", {0.9f, 0.9f, 0.9f});
    ShaderInfo::setDefineVec3("AMBIENT", a[0], a[1], a[2]);
    const auto at = vec3(documentoGfx_, "ambientTable", {0.9f, 0.9f, 0.9f});
    ShaderInfo::setDefineVec3("AMBIENT_TABLE", at[0], at[1], at[2]);
    ShaderInfo::setDefineFloat("ambientBottomFactor", documentoGfx_.get<float>("balls.ambientBottomFactor", 0.0f));
    ShaderInfo::setDefineFloat("ambientBottomBase", documentoGfx_.get<float>("balls.ambientBottomBase", 0.0f));
    ShaderInfo::setDefineFloat("diffuseSoftness", documentoGfx_.get<float>("balls.diffuseSoftness", 1.1f));
    ShaderInfo::setDefineFloat("diffuseLimit", documentoGfx_.get<float>("balls.diffuseLimit", 0.5f));
    char texto[64];
    // This constant is passed as text: the default becomes "3.500000". The largest finite float
    // needs 39 digits before the point, so with sign, point, six decimals and the terminator it
    // takes 48 of the 64 characters.
    std::snprintf(texto, sizeof texto, "%f", static_cast<double>(documentoGfx_.get<float>("dofNearDistance", 3.5f)));
    ShaderInfo::setDefine("DOF_NEAR_DISTANCE", texto);
    ShaderInfo::setDefineFloat("BALLS_REFLECTION_FACTOR", documentoGfx_.get<float>("balls.reflectionFactor", 1.0f));

    // 9-11. The cloth constants, the "_gamma" keys winning for old-gamma tables.
    bool gammaAntigua = false;
    // Only the first "tableLightmap" value decides, and useOldGamma_ is consulted only once that
    // value is found. Without one the plain cloth keys are used.
    for (const ConfigValue& v : valores_) {
        if (v.name != "tableLightmap") continue;
        gammaAntigua = useOldGamma_ || std::find(oldGammaTables_.begin(), oldGammaTables_.end(), v.text) != oldGammaTables_.end();
        break;
    }
    for (const DefineTela& d : kDefinesTela) {
        // The plain value serves as the default of the "_gamma" lookup. With "cloth.light" 0.8 and
        // "cloth.light_gamma" 0.6 an old-gamma table gets 0.6 and other tables 0.8; without the
        // "_gamma" key both get 0.8, and with neither key both get the 1.0 of the table above.
        float valor = documentoGfx_.get<float>(d.clave, d.porDefecto);
        if (gammaAntigua) valor = documentoGfx_.get<float>(std::string(d.clave) + "_gamma", valor);
        ShaderInfo::setDefineFloat(d.define, valor);
    }
    const auto sx = vec3(documentoGfx_, "cloth.shading.x", {0, 0, 0});
    ShaderInfo::setDefineVec3("clothShadingX", sx[0], sx[1], sx[2]);
    const auto sy = vec3(documentoGfx_, "cloth.shading.y", {0, 0, 0});
    ShaderInfo::setDefineVec3("clothShadingY", sy[0], sy[1], sy[2]);
    const auto top = vec3(documentoGfx_, "cloth.topColor", {0.5f, 0.5f, 0.5f});
    ShaderInfo::setDefineVec3("clothTopColor", top[0], top[1], top[2]);
    const auto amb = vec3(documentoGfx_, "cloth.ambient", {0, 0, 0});
    ShaderInfo::setDefineVec3("clothAmbient", amb[0], amb[1], amb[2]);

    // 12. The lightmap name.
    lightmap_ = documentoGfx_.get<std::string>("lightmap.name", getIdentificador());

    // 13-14. The scene, with the material overrides applied while it loads.
    bool cargada = false;
    {
        // The subscribed handler holds this copy by reference, so the copy has to outlive the
        // subscription. It does because Baja is declared later in the block and is therefore
        // destroyed first.
        const pt::ptree materiales = documentoGfx_.get_child("materials", pt::ptree());
        std::uint64_t suscripcion = 0;
        if (!materiales.empty())
            suscripcion = emisorMotorGrafico().subscribe(
                RavizedadEvuRuroro::Events::Event::kMaterialEmpieza, [this, &materiales](EmisorMotorGrafico::EventData e) {
                    if (e.data) setParametrosReflejo(*e.data, materiales);
                });
        // Ends the subscription when the block is left, also when the scene loader throws;
        // otherwise the emitter would keep a handler that refers to a destroyed tree. An id of 0
        // means that nothing was subscribed because there are no overrides.
        struct Baja {
            std::uint64_t& id;
            ~Baja() {
                if (id) emisorMotorGrafico().unsubscribe(id);
            }
        } baja{suscripcion};
        cargada = ElementoJuegoGrafico::cargarGfx(bandera, {});
    }

    // Lights, crowd positions and LED screens need a scene of this type. When there is none the
    // whole block is skipped, but the sounds below are still loaded.
    if (auto* escena = dynamic_cast<Escena*>(getEscena())) {
        // 15. The lights the profile names stay, in order; the others leave the scene.
        std::vector<std::shared_ptr<Luz>> conservadas;
        // The index advances only when a light is kept, since removing one moves the next light
        // into its place. With scene lights A, B, C and the names C, A, the light B is removed at
        // index 1, C is then examined at index 1, and the result is A, C: the scene's order, not
        // the order of the names.
        for (std::size_t i = 0; i < escena->luces().size();) {
            const auto& luz = escena->luces()[i];
            if (std::find(listaLuces_.begin(), listaLuces_.end(), luz->nombre) == listaLuces_.end()) {
                escena->quitarLuz(i);
            } else {
                conservadas.push_back(luz);
                ++i;
            }
        }
        setShaderLights(std::move(conservadas));

        // 16. Crowd positions.
        publico_->clearCrowdPositions();
        // The name has to begin with "crowd_pos" in any letter case: "Crowd_Pos_01" gives a
        // position, "old_crowd_pos" does not. The object's centre is the position handed to the
        // crowd.
        for (const auto& objeto : escena->objetos())
            if (toLower(objeto->nombre).rfind("crowd_pos", 0) == 0) {
                const auto& c = objeto->centro();
                publico_->addCrowdPosition(Vector3d{c[0], c[1], c[2]});
            }

        // 17. LED screens.
        crearPantallasLed();
    }

    // 18-23. Sounds.
    if (sonidosEscenario().activo()) cargarSonidosPublico();
    return cargada;
}

void Escenario::setParametrosReflejo(const RavizedadEvuRuroro::Events::Data::Shader& datos, const pt::ptree& materiales) {
    if (!datos.descripcion) return;
    // The zero character as path separator makes the whole material name one key. With the usual
    // dot, a material called "wood.01" would be looked up as the child "01" of "wood" and its
    // overrides would not be found.
    const auto ajuste = materiales.get_child_optional(pt::ptree::path_type(datos.descripcion->nombre, '\0'));
    if (!ajuste) return;
    // The description is the scene's own record for the material being built: its values are
    // what the build copies into the material and its uniforms.
    auto& d = const_cast<DescripcionMaterial&>(*datos.descripcion);
    // The present value is the default of each lookup, so an override may name just some of the
    // keys. With only "fresnelExp" given, the base and the reflection amounts stay as the scene
    // has them; a "reflectionBase" goes to every reflection map of the material.
    d.fresnel = ajuste->get<float>("fresnelBase", d.fresnel);
    d.potenciaFresnel = ajuste->get<float>("fresnelExp", d.potenciaFresnel);
    for (DescripcionMaterial::Mapa& mapa : d.mapas)
        if (mapa.tipo == TextureStage::kReflection) mapa.cantidad = ajuste->get<float>("reflectionBase", mapa.cantidad);
}

void Escenario::cargarSonidosPublico() {
    SonidosEscenario& sonidos = sonidosEscenario();
    const pt::ptree raiz = properties.getChild("");

    // 18. The folders the venue's sounds are looked up in.
    std::vector<std::string> carpetas;
    // The venue's own folder is entered before the game's common sound folder. An empty venue has
    // no folder, and its empty path is skipped so that only the common folder remains.
    for (const std::string& base : {carpeta_, std::string("..\\data\\sound\\game")}) {
        if (base.empty()) continue;
        carpetas.push_back(base);
        listFolder("", true, true, {}, carpetas, base);
    }
    std::vector<std::wstring> carpetasW;
    for (const std::string& c : carpetas) carpetasW.push_back(utf8ToWide(c));
    aleatorio_.reseed(static_cast<std::uint32_t>(std::time(nullptr)));

    // 19. Ambient sounds, looping from a random point, playing at once.
    if (const auto ambiente = raiz.get_child_optional("sounds.ambient")) {
        for (const auto& [k, definicion] : *ambiente) {
            std::shared_ptr<EventoSonido> s = readSoundDefinition(definicion, carpetasW);
            if (!s) continue;
            sonidos.setBucle(*s, true);
            // The divisor is 2 to the power 32, which turns the unsigned draw into a fraction of
            // the sound: a draw of 1073741824 starts it at 0.25. The generator was reseeded above,
            // before the first draw.
            sonidos.buscarFraccion(*s, static_cast<float>(aleatorio_.draw() / 4294967296.0));
            sonidos.reproducir(*s, std::array<float, 3>{0.0f, 0.0f, 0.0f}, 1.0f);
            ambiente_.push_back(std::move(s));
        }
    }

    // 20. The murmur (not played here).
    const auto murmullo = raiz.get_child_optional("sounds.crowd.murmur");
    // An absent or empty "murmur" means no murmur, but a filled one must contain "sound", or
    // get_child throws and the set-up ends. The sound is shared between the crowd, which uses it,
    // and sonidosPublico_, through which liberarGfx releases it.
    if (murmullo && !murmullo->empty()) {
        std::shared_ptr<EventoSonido> s = readSoundDefinition(murmullo->get_child("sound"), carpetasW);
        if (s) {
            sonidos.setBucle(*s, true);
            sonidosPublico_.push_back(s);
            publico_->setMurmurSound(
                makeCrowdSoundEntry(murmullo->get<float>("volMin", 0.0f), murmullo->get<float>("volMax", 1.0f), s));
        }
    }

    // 21. Reactions by kind and level; a sound that does not load is skipped. The groups are
    // numbered as the crowd behaviour's reaction events name them, so an event's kind plays
    // its own group.
    struct GrupoReaccion {
        const char* nombre;
        int tipo;
    };
    const GrupoReaccion grupos[3] = {{"applause", MatchAudience::kAplauso},
                                     {"letdown", MatchAudience::kDecepcion},
                                     {"surprise", MatchAudience::kSorpresa}};
    for (const auto& [nombre, tipo] : grupos) {
        const auto niveles = raiz.get_child_optional(std::string("sounds.crowd.") + nombre);
        if (!niveles) continue;
        int nivel = 0;
        for (const auto& [k1, lista] : *niveles) {
            // Levels are counted from 1 by position in the file, and an empty list counts too:
            // when the first list is empty, the sounds of the second are still level 2.
            ++nivel;
            for (const auto& [k2, definicion] : lista) {
                // The handler sits inside the innermost loop, so one unreadable reaction costs
                // only that sound. An error in an ambient or murmur definition is not caught here
                // and leaves configurar.
                try {
                    std::shared_ptr<EventoSonido> s = readSoundDefinition(definicion, carpetasW);
                    if (!s) continue;
                    sonidosPublico_.push_back(s);
                    publico_->addReactionSound(tipo, s, nivel);
                } catch (const std::exception&) {
                    // The next sound of the level is read.
                }
            }
        }
    }

    // 22. Coughs: cough1.wav, cough2.wav, ... up to the first missing number.
    for (int n = 1;; ++n) {
        const std::string ruta = "..\\data\\sound\\game\\cough" + std::to_string(n) + ".wav";
        if (!fileExists(ruta)) break;
        std::shared_ptr<EventoSonido> s = sonidos.cargarSonido(ruta, false, 0.3f);
        // A file that exists but gives no sound is passed over without ending the numbering. If
        // cough2.wav does not load, cough3.wav is still tried, whereas a missing cough2.wav ends
        // the search.
        if (!s) continue;
        sonidosPublico_.push_back(s);
        publico_->addCoughSound(s);
    }

    // 23. Time-out sounds: a definition, else the game's own file.
    for (int slot : {kExtension, kPrimero, kUltimo, kAgotado}) {
        const std::string nombre = kNombresTiempo[slot];
        const auto definicion = raiz.get_child_optional("sounds.timeout." + nombre);
        // These sounds stay out of sonidosPublico_ and live in their slots, so gain changes and
        // release treat them separately. A slot can end up null, which is why its users test it
        // first.
        if (definicion && !definicion->empty())
            sonidosTiempo_[slot] = readSoundDefinition(*definicion, carpetasW);
        else
            sonidosTiempo_[slot] = sonidos.cargarSonidoAmbiente("..\\data\\sound\\game\\timeout\\" + nombre + ".wav", false);
    }
}

std::shared_ptr<EventoSonido> Escenario::getSonidoTiempo(const std::string& nombre) const {
    for (int i = 0; i < 4; ++i)
        if (nombre == kNombresTiempo[i]) return sonidosTiempo_[i];
    return nullptr;
}

void Escenario::procesarEvento(const EventoTurno& evento) {
    switch (evento.tipo()) {
    case MatchTimeout::EV_TIEMPO_AGOTADO:
        if (sonidosTiempo_[kAgotado]) sonidosEscenario().reproducir(*sonidosTiempo_[kAgotado], std::nullopt, 1.0f);
        break;
    case MatchTimeout::EV_EXTENSION:
        if (sonidosTiempo_[kExtension]) sonidosEscenario().reproducir(*sonidosTiempo_[kExtension], std::nullopt, 1.0f);
        break;
    case 20: {
        const std::uint16_t turno = evento.leer<std::uint16_t>(16);
        // The handlers only queue animations; uniforms change later, in avanzarAnimacionesLed. A
        // handler must not add to or clear manejadoresTurno_, since that would invalidate this
        // loop.
        for (const auto& manejador : manejadoresTurno_) manejador(turno);
        break;
    }
    default: break;
    }
}

void Escenario::avisoTiempo(MatchTimeout* reloj) {
    if (!reloj) return;
    const MatchTimeout::Lectura lectura = reloj->getTiempoRestante();
    // Rounding up makes 10 stand for any time above 9 and up to 10 seconds. Together with
    // ultimoSegundo_ this lets each warning sound once per second although the clock may be asked
    // many times: 9.8 and 9.3 both give 10, and the second call returns early.
    const auto s = static_cast<std::int32_t>(std::ceil(lectura.tiempoRestante));
    if (s == ultimoSegundo_) return;
    ultimoSegundo_ = s;
    SonidosEscenario& sonidos = sonidosEscenario();
    if (s == 10) {
        if (sonidosTiempo_[kPrimero]) sonidos.reproducir(*sonidosTiempo_[kPrimero], std::nullopt, 1.0f);
    } else if (s <= 5 && sonidosTiempo_[kUltimo]) {
        // The last warning is held back while the player still has time in reserve. Outside an
        // extension all extensions must be used and the sum must be at most 5: with 4 seconds left
        // and no extension time it plays, with 30 seconds of extension time the sum is 34 and it
        // stays silent.
        const bool ultimoTramo =
            lectura.enExtension || (reloj->getConfiguracion().extensions == reloj->extensionesUsadas() &&
                                    static_cast<float>(s) + reloj->tiempoExtensionRestante() <= 5.0f);
        if (ultimoTramo) sonidos.reproducir(*sonidosTiempo_[kUltimo], std::nullopt, 1.0f);
    }
}

void Escenario::setGananciaSonidos(const std::string& nombreGanancia, float valor) {
    SonidosEscenario& sonidos = sonidosEscenario();
    // Ambient entries are never null because loading skips failed ones, while time-out slots may
    // be. Crowd sounds in sonidosPublico_ are not touched by this gain.
    for (const auto& s : ambiente_) sonidos.setGainFactor(*s, nombreGanancia, valor);
    for (const auto& s : sonidosTiempo_)
        if (s) sonidos.setGainFactor(*s, nombreGanancia, valor);
}

bool Escenario::liberarGfx() {
    // The loaded state is read first because it decides both the unloading at the end and the
    // result. A second call in a row finds neither flag set and returns false without touching
    // anything.
    const bool cargado = gfxCargado();
    if (!cargado && !configurado_) return false;
    configurado_ = false;
    // Handlers, animations and screens hold plain pointers to scene objects, so they are dropped
    // before the scene is unloaded; an animation left in the list would use a dead object at the
    // next frame.
    manejadoresTurno_.clear();
    animaciones_.clear();
    for (LedScreenDef& pantalla : pantallas_) pantalla.objeto = nullptr;
    SonidosEscenario& sonidos = sonidosEscenario();
    for (const auto& s : ambiente_) sonidos.liberar(*s);
    for (const auto& s : sonidosPublico_) sonidos.liberar(*s);
    ambiente_.clear();
    sonidosPublico_.clear();
    for (auto& s : sonidosTiempo_) {
        if (s && sonidos.tieneFuente(*s)) sonidos.liberar(*s);
        s.reset();
    }
    publico_.reset();
    if (cargado) ElementoJuegoGrafico::descargarGfx();
    return cargado;
}

// ---- LED screens ----------------------------------------------------------------------------

void Escenario::crearPantallasLed() {
    auto* escena = dynamic_cast<Escena*>(getEscena());
    if (!escena) return;
    // 1. Link every screen to the first object of the list of its name.
    for (const auto& lista : escena->listas()) {
        if (lista->entradas.empty() || !lista->entradas.front().objeto) continue;
        Objeto3d& objeto = *lista->entradas.front().objeto;
        for (LedScreenDef& pantalla : pantallas_) {
            // Names are compared exactly, including letter case. Screens that share a name are
            // linked to the same object, and if several lists match, the last one stays linked.
            if (pantalla.name != objeto.nombre) continue;
            fijarUniformes(objeto, {parametro("ledScreenSize", ShaderParam::kVec2, {pantalla.size[0], pantalla.size[1]}),
                                    parametro("ledBgColor", ShaderParam::kVec3,
                                              {pantalla.bgColor[0], pantalla.bgColor[1], pantalla.bgColor[2]})});
            pantalla.objeto = &objeto;
        }
    }
    // 2. A handler for every animation started by a turn change, with its own copy of the screen.
    for (const LedScreenDef& pantalla : pantallas_)
        for (const LedAnimationDef& animacion : pantalla.animations) {
            if (!animacion.trigger || animacion.trigger->event != "TURN_CHANGE") continue;
            // A negative duration becomes 0. Converted directly, -1 would turn into 4294967295 ms,
            // an animation of more than 49 days.
            const std::uint32_t duracion = static_cast<std::uint32_t>(std::max(animacion.duration, 0));
            // The copy includes the objeto link, so handlers have to be made after the linking
            // step; one made earlier would keep a null link and draw nothing.
            manejadoresTurno_.push_back(
                [this, copia = pantalla, duracion](std::uint16_t turno) { actualizarPantallaLed(copia, duracion, turno); });
        }
    // 3. The screens' fixed parameters.
    for (const LedScreenDef& pantalla : pantallas_) {
        if (!pantalla.objeto) continue;
        const ProgramaActivo activo(pantalla.objeto->material.program);
        for (const ShaderParam& p : pantalla.shaderParams) pantalla.objeto->material.program.setUniform(p);
    }
}

void Escenario::actualizarPantallaLed(const LedScreenDef& pantalla, std::uint32_t duracion, std::uint16_t turno) {
    // The low byte is the player now at the table, the high byte the one compared with it. 0x0100
    // is a change to player 0 and starts the animation; 0x0101 has equal bytes and does nothing.
    if ((turno & 0xFF) == (turno >> 8)) return;  // the same player goes on
    LedAnimation animacion;
    animacion.inicio = [pantalla, turno] { coloresJugadorLed(pantalla, turno); };
    animacion.actualizar = [objeto = pantalla.objeto, duracion](std::uint32_t transcurrido) {
        if (!objeto) return;
        // Steps of 50 ms; a duration of 0 divides by 1 (the animation lasts one frame).
        const float divisor = duracion == 0 ? 1.0f : static_cast<float>(duracion);
        // The integer division drops the rest of each step: with a duration of 1000, an elapsed
        // time of 130 ms gives 100 / 1000 = 0.1. The last update can pass 1, for example 1.05 at
        // 1060 ms.
        const float t = static_cast<float>(50 * (transcurrido / 50)) / divisor;
        fijarUniformes(*objeto, {parametro("time", ShaderParam::kFloat, {t})});
    };
    animacion.duracion = duracion;
    // An animation still running is not removed. Animations advance in list order, so when two
    // drive the same screen the newer one writes its uniforms last.
    animaciones_.push_back(std::move(animacion));
}

void Escenario::coloresJugadorLed(const LedScreenDef& pantalla, std::uint16_t turno) {
    if (!pantalla.objeto) return;
    std::array<float, 3> colores[2] = {{0, 0, 0}, {0, 0, 0}};
    // The colours come from the screen's stored parameters, not from the program, so swaps do not
    // build on one another. A colour that the venue file does not give stays black.
    for (const ShaderParam& p : pantalla.shaderParams) {
        if (p.name == "colorp1") colores[0] = {p.values[0], p.values[1], p.values[2]};
        if (p.name == "colorp2") colores[1] = {p.values[0], p.values[1], p.values[2]};
    }
    const int jugador = turno & 0xFF;
    // The current player's colour goes into "colorp1". For player 0 the colours keep their places;
    // for any other number they are exchanged, so player 1 puts the file's "colorp2" into the
    // uniform "colorp1".
    const auto& c1 = colores[jugador == 0 ? 0 : 1];
    const auto& c2 = colores[jugador == 0 ? 1 : 0];
    fijarUniformes(*pantalla.objeto, {parametro("colorp1", ShaderParam::kVec3, {c1[0], c1[1], c1[2]}),
                                      parametro("colorp2", ShaderParam::kVec3, {c2[0], c2[1], c2[2]}),
                                      parametro("currentPlayer", ShaderParam::kInt, {static_cast<float>(jugador)})});
}

void Escenario::avanzarAnimacionesLed(std::uint32_t ahora) {
    for (std::size_t i = 0; i < animaciones_.size();) {
        LedAnimation& a = animaciones_[i];
        if (!a.iniciada) {
            // Time counts from the first frame that sees the animation, not from the event that
            // queued it, so the first update gets 0 elapsed milliseconds. The callbacks must not
            // add to animaciones_, because the reference held here could become invalid.
            a.iniciada = true;
            a.tiempoInicio = ahora;
            if (a.inicio) a.inicio();
        }
        // Unsigned subtraction stays right when the clock wraps: a start at 4294967286 and a
        // present time of 20 give 30 ms.
        const std::uint32_t transcurrido = ahora - a.tiempoInicio;
        if (a.actualizar) a.actualizar(transcurrido);
        // The test follows the update, so the final step is still sent and a duration of 0 gets
        // exactly one update. After an erase the index stays, because the next animation has moved
        // into this place.
        if (transcurrido >= a.duracion) animaciones_.erase(animaciones_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

std::shared_ptr<TextureStage> Escenario::buscarTexturaPantalla(const std::string& nombre) const {
    // Screens are searched in file order and the first stage with the name wins. Unlinked screens
    // are skipped, so the result is null before the set-up links them and after liberarGfx.
    for (const LedScreenDef& pantalla : pantallas_) {
        if (!pantalla.objeto) continue;
        for (const auto& etapa : pantalla.objeto->material.getTextureStages())
            if (etapa && etapa->name == nombre) return etapa;
    }
    return nullptr;
}
