// A player: a person at this computer, a remote opponent of an online match, or (through
// AIPlayer) a computer opponent. It carries the player's identity, the preferences for aiming
// and playing, the key bindings, the cues (the own cue case and the cues given for an online
// match), the state in an online room and the way to the practice records. A local profile is
// one JSON document in the user's player folder ("*.ply"), read and written through JsonStore;
// loading corrects every preference into its range instead of refusing the file, so only a bad
// nickname or surname (or an unreadable document) keeps a profile out.
//
// Values are stored as text: integers in decimal, floating values in the "%g" form, booleans
// as "1" or "0"; the four aiming aids sit in the nested object "assistances". The cues are
// stored by the identifiers of their butts and shafts and rebuilt from the content catalogues
// when the profile loads; a cue whose parts are not installed is dropped without a word.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "foundation/ElementoJuego.h"
#include "physics/DatosApunteTiro.h"
#include "physics/OpcionesGolpe.h"
#include "players/ControlsProfile.h"

class Flecha;
class Mesa;
class PlayerStatsRepositoryLocal;
class Porra;
class RackBolas;
class Taco;

/// What a player prefers for aiming, stroking and watching; ranges are those loading enforces.
struct PreferenciasJugador {
    ControlsProfile controles;            ///< key bindings
    // aiming aids
    bool straightShot = true;             ///< the straight-shot aid
    bool shaftDeflection = false;         ///< the cue ball squirts off line with side spin
    std::int32_t aid_viewAngle = 1;       ///< 0..2
    std::int16_t aimLines = 1;            ///< 0..2
    bool trackingLines = false;           ///< show the balls' paths after a shot
    // mouse
    float Xsens = 0.6f;                   ///< horizontal sensitivity, above 0 and at most 1
    float Ysens = 0.4f;                   ///< vertical sensitivity, above 0 and at most 100
    bool invert_x = false;
    bool invert_y = true;
    bool useControlInterpolation = true;
    // stroke
    float backStrokeSpeedFactor = 0.98f;  ///< 0..1
    float maxBackSwing = 0.5f;            ///< metres, 0.25..2: the pull-back of every cue made
    std::uint32_t shotSpeedAccum = 50;    ///< 4..250
    std::uint32_t shotSampling = 10;      ///< 1..50, at most a quarter of shotSpeedAccum
    std::int32_t actionAfterStroke = 2;   ///< 0..4
    std::int32_t englishAimingMode = 2;   ///< 0..2
    double initialCueElevation = 1.5;     ///< degrees, 0..10
    bool resetCue = true;
    // view
    float fov = 30.0f;                    ///< degrees, 20..120
    float camTurnMotionSpeed = 0.55f;     ///< 0..1
    bool camUseSmooth = false;
    float headTilt = 0.25f;               ///< 0..1
    double initialHeadToBallDistance = 1.2;  ///< metres, 0.25..2.5
    bool animationStepBack = true;
    bool gamerulesTips = true;
    bool showBIHSignal = true;
    /// The aiming view's current head-to-ball distance, metres (not stored in the file).
    double distanciaCabezaActual = 1.2;
    /// Distance handed to the cue's side-spin aim correction with englishAimingMode 2, metres
    /// (not stored in the file).
    double distanciaCorreccionEfecto = 0.0;

    bool operator==(const PreferenciasJugador&) const = default;
};

class Jugador : public ElementoJuego {
public:
    /// A list of cues.
    using ListaTacos = std::vector<std::shared_ptr<Taco>>;

    /// Tip hardness when a cue entry gives none.
    static constexpr double kDurezaPuntaInicial = 0.7;
    /// The longest nickname and surname a loaded profile may have, bytes.
    static constexpr std::size_t kMaxNickname = 25;
    static constexpr std::size_t kMaxSurname = 50;
    /// Numbered copies kept of a profile file before it is rewritten.
    static constexpr unsigned kCopiasPerfil = 5;
    /// A profile file of at most this many bytes is overwritten without a copy.
    static constexpr std::int64_t kTamanoMinimoCopia = 50;

    /// A new profile (no file, no cues, the initial preferences) with the identity as given:
    /// nothing is checked or lower-cased. The online session makes room users' profiles so.
    Jugador(const std::string& nombre, const std::string& surname, const std::string& nickname,
            std::int32_t nameDisplayMode, const std::string& nationality, const std::string& avatarHash, bool online,
            std::uint32_t uid, std::uint32_t pub_uid, bool remoto);
    /// The profile stored in the file `ruta`, its cues made of the butts and shafts of the two
    /// catalogues. Throws the element loader's errors ("Error parsing file ...", a name over
    /// 256 bytes) and "Unsupported surname for player " / "Unsupported nickname for player "
    /// + the path for a surname outside 1..50 bytes or a nickname outside 1..25 bytes.
    Jugador(const std::wstring& ruta, const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas);
    /// The profile stored in the file `ruta` (the file constructor above, on the heap).
    static std::unique_ptr<Jugador> cargarPerfil(const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
                                                 const ListaCatalogo<Flecha>& flechas);
    /// An independent copy (a replay keeps the players of its match so): identity, room state,
    /// the property document and the preferences, new cues of the same parts in both lists (the
    /// list in use the same one), no input curve, no records store, the first cue selected.
    Jugador(const Jugador& otro);
    Jugador& operator=(const Jugador&) = delete;
    ~Jugador() override;

    // ---- element operations ------------------------------------------------------------------

    /// The nickname.
    std::string getIdentificador() const override;
    /// MD5 (lower-case hexadecimal) of the digests of the cues in use, joined in list order.
    std::string getHash() const override;

    // ---- the player's own operations ---------------------------------------------------------

    /// True: a profile plays for itself (a team answers false).
    virtual bool esJugadorIndividual() const;
    /// The number of players this side stands for: 1.
    virtual int getNumMiembros() const;
    /// False: no team mark.
    virtual bool getMarcaEquipo() const;
    /// The profile itself, whatever the index.
    virtual Jugador* getMiembro(int indice);
    /// The profile itself, whatever the index.
    virtual Jugador* getJugador(int indice);
    /// The six switches handed to the cue strike: for a person (no squirt unless
    /// shaftDeflection, aimed speed, curve fit, no direct offsets, model, no scatter).
    virtual OpcionesGolpe getOpcionesGolpe() const;
    /// Whether a person plays (true; a computer opponent answers false).
    virtual bool esHumano() const;
    /// The shot the player chooses for `bolas` on `mesa`: a person chooses through the controls,
    /// so this writes an all-zero record; a computer opponent searches one.
    virtual void pensar(DatosApunteTiro& salida, const RackBolas& bolas, Mesa& mesa, std::int32_t nivel);
    /// Stops a running `pensar` (a person: nothing to stop).
    virtual void interrumpir();

    // ---- file --------------------------------------------------------------------------------

    /// Writes the profile to `ruta` (which becomes its file), or to its own file when `ruta` is
    /// empty. The document is rebuilt from the fields (other keys of the old file are dropped);
    /// an old file of more than 50 bytes is first kept as a numbered copy (at most 5), and the
    /// new text replaces it whole or not at all. False, writing nothing, without any path, and
    /// false when the file cannot be written.
    bool guardarPerfil(const std::wstring& ruta = std::wstring());
    /// Deletes the profile's file: whether that worked (true when the profile has no file).
    bool borrarArchivo();
    /// The profile's file; empty for a profile that has none.
    std::wstring getRutaArchivo() const;

    // ---- names, avatar, records --------------------------------------------------------------

    /// The name as `nameDisplayMode` shows it (formatearNombreJugador).
    std::string getNombreMostrado() const;
    /// The avatar image: the online avatar of pub_uid and avatarHash for an online profile,
    /// else nickname + ".png", in the avatar folder.
    std::wstring rutaAvatar() const;
    /// The practice records of this player, made on the first call (from any thread, once):
    /// named uid + "_online" for an online profile, else nickname + "_offline", kept beside the
    /// profile's file as its name without extension + "_records.dat" (no file for a profile
    /// without one).
    std::shared_ptr<PlayerStatsRepositoryLocal> abrirEstadisticas();
    /// Lets the practice records go (the end of a session); the next abrirEstadisticas reads
    /// them again.
    void soltarEstadisticas();

    // ---- preferences -------------------------------------------------------------------------

    /// The preferences (the cue distance is `setDistTipCueball`'s).
    PreferenciasJugador& preferencias() { return preferencias_; }
    const PreferenciasJugador& preferencias() const { return preferencias_; }
    /// Takes the preferences of `otro`: every field of PreferenciasJugador and the tip-to-ball
    /// distance (this profile's cues keep theirs); neither identity nor display mode nor the
    /// input curve.
    void copiarPreferencias(const Jugador& otro);
    /// The input curve's slope and intercept.
    double getInputCurveM() const { return inputCurve_m; }
    double getInputCurveC() const { return inputCurve_c; }
    void setInputCurve(double m, double c) {
        inputCurve_m = m;
        inputCurve_c = c;
    }

    // ---- cues --------------------------------------------------------------------------------

    /// A new cue of `porra` and `flecha` (null when the butt carries its own shaft) appended to
    /// the list in use: the tip hardness is the shaft's when it fixes one, else `durezaPunta`;
    /// the cue gets the player's tip-to-ball distance and pull-back. Throws
    /// std::invalid_argument without a butt, or without a shaft for a butt that needs one.
    void agregarTaco(Porra* porra, Flecha* flecha, double durezaPunta);
    /// Makes cue `n` (1-based, clamped to the last) of the list in use the selected one: the
    /// old one's stroke goes back to rest and the new one takes over its aim. Nothing happens
    /// when the list is empty.
    void seleccionarTaco(int n);
    /// Empties the list in use (its cues released): the first cue becomes the selected one and
    /// no cue stays chosen for a match.
    void vaciarTacos();
    /// The selected cue of the list in use; null when the index lies outside it.
    std::shared_ptr<Taco> getTacoActual() const;
    /// Makes `taco` the selected cue: it replaces the selected cue of the list in use, or is
    /// appended and selected when there is none (a computer opponent given its cue directly).
    void setTaco(std::shared_ptr<Taco> taco);
    /// The tip-to-ball distance clamped to 0.002..0.06 m, given to every cue of the list in use.
    void setDistTipCueball(float distancia);
    float getDistTipCueball() const { return distTipCueball_; }
    /// Chooses and selects the cue for a match under the rule set `reglas` (its pack list):
    /// the cue chosen before when there is one, else the first cue of the first category
    /// ("play", "break", "masse", "jump") the player has whose butt the rule set's packs allow,
    /// else the first of that category. False, changing nothing, without such a cue.
    bool elegirTacoPartida(const ElementoJuego& reglas);
    /// Empties `destino` and fills it with new cues of the parts and tip hardness of `origen`'s.
    void reconstruirTacos(ListaTacos& destino, const ListaTacos& origen);

    /// The own cue case.
    const ListaTacos& getTacosPropios() const { return tacosPropios; }
    /// The cues given for the current online match.
    const ListaTacos& getTacosPartida() const { return tacosPartida; }
    /// The list in use: the own cues, or the match cues once the online session switches.
    const ListaTacos& getTacosActuales() const { return *tacosActuales; }
    /// Makes the match cues the list in use (the online session, before it fills them).
    void usarTacosPartida() { tacosActuales = &tacosPartida; }
    /// Empties the match cues and selects the first cue (a room user's cues are rebuilt).
    void vaciarTacosPartida() {
        tacosPartida.clear();
        indiceTaco = 0;
    }
    /// Whether the match cues are the list in use.
    bool usaTacosPartida() const { return tacosActuales == &tacosPartida; }
    /// 0-based index of the selected cue in the list in use.
    std::int16_t getIndiceTaco() const { return indiceTaco; }
    /// 1-based number of the cue chosen for the match; -1 for none.
    std::int32_t getTacoPartida() const { return tacoPartida; }
    void setTacoPartida(std::int32_t numero) { tacoPartida = numero; }

    // ---- identity ----------------------------------------------------------------------------

    const std::string& getSurname() const { return surname; }
    void setSurname(const std::string& texto) { surname = texto; }
    const std::string& getNickname() const { return nickname; }
    void setNickname(const std::string& texto) { nickname = texto; }
    /// Lower-case country code.
    const std::string& getNationality() const { return nationality; }
    void setNationality(const std::string& texto) { nationality = texto; }
    /// Lower-case digest naming the online avatar image.
    const std::string& getAvatarHash() const { return avatarHash; }
    void setAvatarHash(const std::string& texto) { avatarHash = texto; }
    /// The online account's user id and public id (0 for a local profile).
    std::uint32_t getUid() const { return uid; }
    void setUid(std::uint32_t valor) { uid = valor; }
    std::uint32_t getPubUid() const { return pub_uid; }
    void setPubUid(std::uint32_t valor) { pub_uid = valor; }
    /// Whether the profile belongs to an online account.
    bool isOnline() const { return online; }
    void setOnline(bool valor) { online = valor; }
    /// 1: name 'nickname' surname; 2: nickname; other values: name surname.
    std::int32_t getNameDisplayMode() const { return nameDisplayMode; }
    void setNameDisplayMode(std::int32_t modo) { nameDisplayMode = modo; }

    // ---- state in an online room and a match (not stored) ------------------------------------

    /// The player plays at another client of the online match.
    bool isRemoto() const { return remoto; }
    void setRemoto(bool valor) { remoto = valor; }
    /// 1 while the player's client is in the game room.
    std::int16_t getEnSala() const { return enSala; }
    void setEnSala(std::int16_t valor) { enSala = valor; }
    /// The room's present flag.
    std::int16_t getPresente() const { return presente; }
    void setPresente(std::int16_t valor) { presente = valor; }
    /// Rating and level handed to the rules at the start of a match.
    float getValoracion() const { return valoracion; }
    void setValoracion(float valor) { valoracion = valor; }
    std::int32_t getNivel() const { return nivel; }
    void setNivel(std::int32_t valor) { nivel = valor; }
    /// The handicap: games credited to the competitor before a match starts.
    std::int32_t getVentaja() const { return ventaja; }
    void setVentaja(std::int32_t juegos) { ventaja = juegos; }
    /// The players this profile stands for (itself; not owned).
    const std::vector<Jugador*>& getMiembros() const { return miembros; }

protected:
    /// An opponent's player part: the profile in `ruta` when that names a file, else a new
    /// profile named `nombre` (name and nickname) without cues. Errors of a file that exists
    /// but does not load pass to the caller.
    Jugador(const std::string& nombre, const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
            const ListaCatalogo<Flecha>& flechas);

private:
    /// Loads the document of the file `ruta` and reads the profile's keys from it, corrected
    /// into their ranges, and the cue case; errors name the file.
    void leerPerfil(const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
                    const ListaCatalogo<Flecha>& flechas);
    /// Reads the "cues" array into the list in use.
    void leerTacos(const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas);
    /// Puts every key of the profile into the (emptied) document, in the file's order.
    void escribirPerfil();
    /// Appends one "cues" entry per own cue (or per match cue when there are no own cues).
    void escribirTacos();
    /// A new cue of the parts (`flecha` ignored for a butt with its own shaft) with the
    /// player's tip-to-ball distance and pull-back; see agregarTaco.
    std::shared_ptr<Taco> crearTaco(Porra* porra, Flecha* flecha, double durezaPunta) const;

    std::string surname;
    std::string nickname;
    std::string nationality;
    std::string avatarHash;
    std::uint32_t uid = 0;
    std::uint32_t pub_uid = 0;
    bool online = false;
    std::int32_t nameDisplayMode = 0;

    bool remoto = false;
    std::int16_t enSala = 1;
    std::int16_t presente = 0;
    float valoracion = 1500.0f;
    std::int32_t nivel = 0;
    std::int32_t ventaja = 0;
    std::vector<Jugador*> miembros;

    PreferenciasJugador preferencias_;
    float distTipCueball_ = 0.003f;  ///< metres from the tip to the cue ball at rest
    double inputCurve_m = 0.0;
    double inputCurve_c = 1.0;

    ListaTacos tacosPropios;
    ListaTacos tacosPartida;
    ListaTacos* tacosActuales = &tacosPropios;
    std::int16_t indiceTaco = 0;
    std::int32_t tacoPartida = -1;

    std::shared_ptr<PlayerStatsRepositoryLocal> estadisticas;
    std::mutex cerrojoEstadisticas;  ///< guards the first creation of `estadisticas`
};

/// A tip hardness snapped to the nearest of 0.70, 0.74, 0.78, 0.84 and 0.88 (on a tie the one
/// named first of 0.74, 0.78, 0.70, 0.84, 0.88); a value that is not a number, or 1e10 or more
/// away from 0.74, comes back unchanged.
double ajustarDurezaPunta(double valor);

/// A display name: mode 1 gives name 'nickname' surname, mode 2 the nickname, any other mode
/// name surname.
std::string formatearNombreJugador(std::int32_t modo, const std::string& nombre, const std::string& surname,
                                   const std::string& nickname);
