// A venue: the room around the table, read from one venue file (".esc"). The file gives the
// room's scene ("gfx_file"), its reverb (a preset name or a custom EAX record), sponsors, the
// referee's voice, which tables use the old-gamma lightmaps here, the LED screens and the
// loading picture; its "gfxProfiles" entries, with their includes and conditions, build the
// effective graphics document of each match from the match's configuration values (table size,
// game type, lightmap, light budget). The venue lives in the venue catalogue for the whole run;
// what it does for one match (scene, lights, shader constants, crowd, sounds, LED screens) is
// kept in the per-match fields below.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/EscuchaEventosBillar.h"
#include "foundation/RandomGeneratorUInt.h"
#include "foundation/ReverbProfile.h"
#include "foundation/TypedVariable.h"
#include "scene/ShaderInfo.h"

class EventoSonido;
class EventoTurno;
class MatchAudience;
class MatchTimeout;
class Mesa;
class Objeto3d;
class TextureStage;
namespace RavizedadEvuRuroro::Events::Data {
struct Shader;
}

/// A named, typed value of one match that profile conditions test ("tableLength", "bgt", ...).
using ConfigValue = TypedVariable;

/// What starts an LED animation. Only the event "TURN_CHANGE" starts anything; the shader and
/// its parameters are kept as read.
struct LedTrigger {
    std::string event;
    std::string shader;
    std::vector<ShaderParam> shaderParams;
};

/// One animation of an LED screen.
struct LedAnimationDef {
    std::string name;                     ///< may be empty
    std::int32_t duration = 0;            ///< milliseconds
    std::shared_ptr<LedTrigger> trigger;  ///< null: the animation never starts
};

/// One LED screen: a scene object of the venue (of the same name) whose shader draws it.
struct LedScreenDef {
    std::string name;                            ///< the scene object's name
    std::vector<float> size{0.0f, 0.0f};         ///< at least two values; "ledScreenSize"
    std::vector<float> bgColor{0.0f, 0.0f, 0.0f};  ///< at least three values; "ledBgColor"
    std::vector<LedAnimationDef> animations;     ///< file order
    std::vector<ShaderParam> shaderParams;       ///< fixed uniforms of the screen's program
    Objeto3d* objeto = nullptr;                  ///< the linked scene object; none until linked
};

/// The referee's voice in this venue.
struct VozArbitro {
    float volume = 1.0f;
    float refDist = 0.3f;  ///< reference distance, metres
    std::int32_t level = 0;
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};  ///< metres, world frame
};

/// A running LED animation.
struct LedAnimation {
    std::function<void()> inicio;                    ///< run on its first frame
    std::function<void(std::uint32_t)> actualizar;   ///< run every frame with the elapsed ms
    bool iniciada = false;
    std::uint32_t duracion = 0;      ///< milliseconds
    std::uint32_t tiempoInicio = 0;  ///< program clock, milliseconds
};

/// Reads one shader parameter object ("name", "type", "value"). Throws the property tree's
/// errors for a missing or unreadable member and std::out_of_range "invalid map<K, T> key" for
/// a type other than "float", "int", "vec2", "vec3" and "vec4". Missing vector elements stay 0.
ShaderParam leerParametrosShader(const boost::property_tree::ptree& nodo);

class Escenario : public ElementoJuegoGrafico, public EscuchaEventosBillar {
public:
    /// Deepest chain of profile includes followed.
    static constexpr int kMaxProfundidadInclude = 16;
    /// Most nodes of included files that one merge processes, counted again at every include of
    /// a file: files that include each other many times over cannot make a match start hang.
    static constexpr std::size_t kMaxNodosIncluidos = std::size_t{1} << 16;

    /// An empty venue: no file, no keys, no sounds, every field at its default.
    Escenario();
    /// Reads the venue file at `ruta` (a game path; plain or enciphered twin). Throws the
    /// element file's errors, the missing-node error of a required key and the conversion error
    /// of a sponsor that is not an integer 0 to 65535.
    explicit Escenario(const std::wstring& ruta);
    ~Escenario() override;
    Escenario(const Escenario&) = delete;
    Escenario& operator=(const Escenario&) = delete;

    /// Sets this match's configuration values: "tableLength" and "tableWidth" (floats, metres)
    /// from the table, "bgt" (the first game type of `reglas`) and "tableLightmap" (the table's
    /// lightmap name).
    void configurarParaMesa(const Mesa& mesa, const ElementoJuego& reglas);
    /// Merges the profile `entradas` (an array) into `documento`: an entry with an "include"
    /// merges the entries of the enciphered file "../Data/" + include + "x"; any other entry
    /// whose "condition" is absent or true against `valores` merges its "gfx". Throws the
    /// reader's errors, ExceptionElemNoCryptedExists when an include's plain file exists,
    /// "No such node (gfx)", the conversion error of a condition, and a std::runtime_error
    /// naming the file for an include outside the data folder, in a cycle, nested deeper than
    /// kMaxProfundidadInclude or beyond kMaxNodosIncluidos. Each included file is read once.
    static void fusionarInclude(boost::property_tree::ptree& documento, const std::vector<ConfigValue>& valores,
                                const boost::property_tree::ptree& entradas);
    /// Whether `mesa` uses the old-gamma lightmaps here: "useOldGammaLightmaps", or its
    /// lightmap name in "oldGammaLightmapsTables".
    bool usaLightmapsGammaAntigua(const Mesa& mesa) const;

    // ---- one match ----

    /// Prepares the venue for a match (configurar).
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Builds the effective graphics document from "gfxProfiles", loads the scene, keeps the
    /// lights the document names, publishes the lighting constants, creates the crowd, links
    /// the LED screens and loads the ambient, crowd and time-out sounds. Returns the scene
    /// load's result. Throws the profile errors (nothing after them runs), the scene loader's
    /// errors and "Sound " + path + " not found" for an ambient, murmur or time-out definition.
    bool configurar(bool bandera, const std::vector<std::string>& nombres);
    /// Undoes configurar (liberarGfx).
    bool descargarGfx() override;
    /// Empties the LED handlers, animations and links, releases the sounds, the crowd and the
    /// scene. False when the scene was not loaded (the sounds of a configured venue without a
    /// scene are released all the same).
    bool liberarGfx();
    /// setGananciaSonidos.
    void setGainFactor(const std::string& nombreGanancia, float valor) override;
    /// The gain factor on every ambient sound and every loaded time-out sound.
    void setGananciaSonidos(const std::string& nombreGanancia, float valor);
    /// One queued billiards event: 9 plays "timeout", 10 "extension", 20 hands the turn value
    /// (bytes 16 and 17) to every LED turn-change handler.
    void procesarEvento(const EventoTurno& evento);
    /// The shot clock's warnings: "first" at 10 s, "last" from 5 s in the last time.
    void avisoTiempo(MatchTimeout* reloj);
    /// Advances the running LED animations at `ahora` (program clock, ms); the renderer calls it
    /// once per frame.
    void avanzarAnimacionesLed(std::uint32_t ahora);
    /// The texture stage named `nombre` among the stages of the linked screens' objects.
    std::shared_ptr<TextureStage> buscarTexturaPantalla(const std::string& nombre) const;

    /// The light names of this match (the document's "lights" or the chosen "lightsCfg").
    const std::vector<std::string>& getListaLuces() const { return listaLuces_; }
    const std::shared_ptr<MatchAudience>& getPublico() const { return publico_; }
    const std::vector<std::shared_ptr<EventoSonido>>& getSonidosAmbiente() const { return ambiente_; }
    const std::vector<std::shared_ptr<EventoSonido>>& getSonidosPublico() const { return sonidosPublico_; }
    /// The time-out sound "first", "last", "extension" or "timeout" (null when not loaded).
    std::shared_ptr<EventoSonido> getSonidoTiempo(const std::string& nombre) const;
    std::size_t numManejadoresTurno() const { return manejadoresTurno_.size(); }
    const std::vector<LedAnimation>& getAnimacionesLed() const { return animaciones_; }

    /// The venue's content digest: the element digest, a fixed constant and the digest of the
    /// sponsor numbers other than 0 written one after the other.
    std::string getHash() const override;
    /// escribirDescripcion.
    std::string getParametrosJson() const override;
    /// {"sponsors": [every sponsor number as text, zeros included]}.
    std::string escribirDescripcion() const;

    // Read access for the renderer, the sound and the GUI.
    const ReverbProfile& getReverb() const { return reverb_; }
    bool permiteMusica() const { return allowMusic_; }
    const VozArbitro& getVozArbitro() const { return voz_; }
    bool patrocinioEnTapete() const { return sponsorInCloth_; }
    const std::string& getLocalizacion() const { return location_; }
    const std::vector<std::uint16_t>& getPatrocinadores() const { return sponsors_; }
    /// Full path of the loading picture; empty when there is none.
    const std::string& getRutaImagenCarga() const { return loadingPicture_; }
    bool usaGammaAntigua() const { return useOldGamma_; }
    const std::vector<std::string>& getMesasGammaAntigua() const { return oldGammaTables_; }
    const std::vector<LedScreenDef>& getPantallasLed() const { return pantallas_; }
    /// The folder of the venue file (empty for an empty venue).
    const std::string& getCarpeta() const { return carpeta_; }

    /// This match's configuration values (configurarParaMesa and the match set-up).
    const std::vector<ConfigValue>& getValoresConfig() const { return valores_; }
    /// The effective graphics document of the last set-up.
    const boost::property_tree::ptree& getDocumentoGfx() const { return documentoGfx_; }
    float getIrradiacionColor() const { return irradiacion_[0]; }
    float getIrradiacionSombra() const { return irradiacion_[1]; }
    float getIrradiacionTotal() const { return irradiacion_[2]; }
    float getIrradiacionPotencia() const { return irradiacion_[3]; }
    /// The venue's lightmap name of the last set-up.
    const std::string& getNombreLightmap() const { return lightmap_; }

protected:
    /// Reads the venue's own keys, in file-reading order.
    void leerConfig(const boost::property_tree::ptree& raiz);
    /// Reads "sounds.profileCustom" into the reverb record; false when it is absent or empty.
    bool leerReverbPersonalizada(const boost::property_tree::ptree& raiz);
    /// Reads "led_screens".
    void leerPantallasLed(const boost::property_tree::ptree& raiz);
    /// Reads one animation object; throws when it is unreadable.
    static LedAnimationDef leerAnimacionLed(const boost::property_tree::ptree& nodo);

    /// Links the screens to the scene's objects, sets their uniforms and registers the
    /// turn-change handlers.
    void crearPantallasLed();
    /// A turn-change handler's body: starts an animation of `pantalla` unless the same player
    /// goes on.
    void actualizarPantallaLed(const LedScreenDef& pantalla, std::uint32_t duracion, std::uint16_t turno);
    /// Sets the players' colours and the current player on the screen's program.
    static void coloresJugadorLed(const LedScreenDef& pantalla, std::uint16_t turno);
    /// Loads the ambient, murmur, reaction, cough and time-out sounds.
    void cargarSonidosPublico();
    /// The material overrides of "materials" for one material about to be built.
    void setParametrosReflejo(const RavizedadEvuRuroro::Events::Data::Shader& datos,
                              const boost::property_tree::ptree& materiales);

    // Read from the venue file.
    std::string carpeta_;
    bool sponsorInCloth_ = false;
    std::string location_;
    ReverbProfile reverb_;
    bool allowMusic_ = true;
    std::vector<std::uint16_t> sponsors_;
    VozArbitro voz_;
    bool useOldGamma_ = false;
    std::vector<std::string> oldGammaTables_;
    std::vector<LedScreenDef> pantallas_;
    std::string loadingPicture_;

    // One match.
    std::vector<ConfigValue> valores_;
    boost::property_tree::ptree documentoGfx_;
    /// Ball irradiation: colour factor, shadow factor, total factor, power.
    std::array<float, 4> irradiacion_{1.0f, 0.37f, 1.01485f, 14.964f};
    std::string lightmap_;
    utiles_random::RandomGeneratorUInt aleatorio_;
    std::vector<std::string> listaLuces_;
    std::shared_ptr<MatchAudience> publico_;
    std::vector<std::shared_ptr<EventoSonido>> ambiente_;
    std::vector<std::shared_ptr<EventoSonido>> sonidosPublico_;
    /// "first", "last", "extension", "timeout".
    std::array<std::shared_ptr<EventoSonido>, 4> sonidosTiempo_;
    std::vector<std::function<void(std::uint16_t)>> manejadoresTurno_;
    std::vector<LedAnimation> animaciones_;
    std::int32_t ultimoSegundo_ = -1;
    /// configurar ran since the last release (a venue without a scene has sounds to release too).
    bool configurado_ = false;
};

/// The venue's number of sponsor names at each sponsor position 1, 2, ... (its "sponsors"); none
/// when `escenario` is no venue.
std::vector<std::uint16_t> cuentasPatrocinio(const ElementoJuego* escenario);

/// Installs the venue as the computer opponents' private venue (each new opponent owns an empty
/// one), as the venue behind the venue catalogue's elements (escenarioDeElemento) and as its
/// own listener of a match's events (escuchaDeEscenario). Game programs call it once at
/// start-up.
void instalarEscenarioIA();
