/*
 * Builds a player from given identity values, from a profile file or from another player, and
 * writes the profile back. Loading fills the property document first, then takes each field from
 * it with a default and a range, and ends with the key bindings and the cues. Saving goes the
 * other way: it empties the document, puts the fields back and replaces the file after keeping a
 * copy. The element operations here answer for a single person, who stands for one player and
 * picks shots by hand. The practice records are opened on demand under a lock.
 */
#include "players/Jugador.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/Backups.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "physics/Taco.h"
#include "platform/Paths.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "players/RutasAvatar.h"

namespace {

// A floating key of the profile: `porDefecto` when it is missing, empty, does not convert or is
// not a number; an infinity comes back for the caller's clamp.
double leerReal(const JsonStore& documento, const std::string& clave, double porDefecto) {
    const std::string texto = documento.getString(clave);
    if (texto.empty()) return porDefecto;
    char* fin = nullptr;
    const double valor = std::strtod(texto.c_str(), &fin);
    // An unmoved end pointer means that no number was found. Text after a number is ignored, so
    // "12abc" gives 12, and a value too large for a double arrives as infinity.
    return fin == texto.c_str() || std::isnan(valor) ? porDefecto : valor;
}

// A floating key without a range: only a finite value replaces the default.
double leerRealFinito(const JsonStore& documento, const std::string& clave, double porDefecto) {
    // An infinity has no limit to be clamped to here, so it is replaced by the default as well.
    const double valor = leerReal(documento, clave, porDefecto);
    return std::isfinite(valor) ? valor : porDefecto;
}

// Below `minimo` gives `minimo`, above `maximo` gives `maximo`.
template <class T>
T limitar(T valor, T minimo, T maximo) {
    // A value that is not a number would fail both comparisons and come back unchanged, which is
    // why leerReal filters it out first. Infinities end at the nearer limit.
    if (valor < minimo) return minimo;
    if (valor > maximo) return maximo;
    return valor;
}

// A floating key within [minimo, maximo], kept in single precision.
float leerFloatLimitado(const JsonStore& documento, const std::string& clave, double porDefecto, double minimo,
                        double maximo) {
    // Clamping happens in double precision before the narrowing, so an infinite or huge value
    // never reaches the float.
    return static_cast<float>(limitar(leerReal(documento, clave, porDefecto), minimo, maximo));
}

int leerEnteroLimitado(const JsonStore& documento, const std::string& clave, int porDefecto, int minimo, int maximo) {
    return limitar(documento.getInt(clave, false, porDefecto), minimo, maximo);
}

// The distance from the head to the ball is kept within its range in single precision.
double limitarDistanciaCabeza(double valor) { return static_cast<float>(limitar(valor, 0.25, 2.5)); }

bool existeArchivo(const std::wstring& ruta) {
    std::error_code error;
    // The error-code form of exists reports a failed lookup as false instead of throwing. The
    // empty path is tested first and counts as no file.
    return !ruta.empty() && std::filesystem::exists(platform::resolvePath(ruta), error);
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------

Jugador::Jugador(const std::string& nombre, const std::string& surname_, const std::string& nickname_,
                 std::int32_t nameDisplayMode_, const std::string& nationality_, const std::string& avatarHash_,
                 bool online_, std::uint32_t uid_, std::uint32_t pub_uid_, bool remoto_)
    : surname(surname_),
      nickname(nickname_),
      nationality(nationality_),
      avatarHash(avatarHash_),
      uid(uid_),
      pub_uid(pub_uid_),
      online(online_),
      nameDisplayMode(nameDisplayMode_),
      remoto(remoto_),
      miembros{this} {
    // The name is a member of the base class, so it cannot stand in the initialiser list and is
    // assigned here.
    name = nombre;
}

Jugador::Jugador(const std::wstring& ruta, const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas)
    : miembros{this} {
    // An exception from the load leaves the constructor, so no half-read player can be used.
    leerPerfil(ruta, porras, flechas);
}

Jugador::Jugador(const std::string& nombre, const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
                 const ListaCatalogo<Flecha>& flechas)
    : miembros{this} {
    if (existeArchivo(ruta)) {
        leerPerfil(ruta, porras, flechas);
    } else {
        // The nickname is set along with the name because getIdentificador and the offline avatar
        // and records names are all built from it.
        name = nombre;
        nickname = nombre;
    }
}

std::unique_ptr<Jugador> Jugador::cargarPerfil(const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
                                               const ListaCatalogo<Flecha>& flechas) {
    return std::make_unique<Jugador>(ruta, porras, flechas);
}

Jugador::Jugador(const Jugador& otro)
    : ElementoJuego(),
      surname(otro.surname),
      nickname(otro.nickname),
      nationality(otro.nationality),
      avatarHash(otro.avatarHash),
      uid(otro.uid),
      pub_uid(otro.pub_uid),
      online(otro.online),
      nameDisplayMode(otro.nameDisplayMode),
      remoto(otro.remoto),
      enSala(otro.enSala),
      presente(otro.presente),
      valoracion(otro.valoracion),
      nivel(otro.nivel) {
    // The base class was default-constructed above, so its name and property document have to be
    // carried over by hand.
    name = otro.getNombre();
    properties = otro.properties;
    copiarPreferencias(otro);
    // The copy stands for the players the source stands for, itself in place of the source.
    for (Jugador* miembro : otro.miembros) miembros.push_back(miembro == &otro ? this : miembro);
    // The pointer must aim at this object's own list. Copying its value would leave the copy
    // using, and later dangling on, the source's cues. When the source uses its own cue case, the
    // member's initial value is already right.
    if (otro.usaTacosPartida()) tacosActuales = &tacosPartida;
    reconstruirTacos(tacosPropios, otro.tacosPropios);
    reconstruirTacos(tacosPartida, otro.tacosPartida);
}

Jugador::~Jugador() = default;

// ---- reading the profile ----------------------------------------------------------------------

void Jugador::leerPerfil(const std::wstring& ruta, const ListaCatalogo<Porra>& porras,
                         const ListaCatalogo<Flecha>& flechas) {
    // This fills properties, which d refers to, so it has to come before every read below.
    cargar(ruta, Textos::opcionales);
    const std::string rutaTexto = wideToUtf8(ruta);
    const JsonStore& d = properties;
    PreferenciasJugador& p = preferencias_;

    surname = d.getString("surname");
    nickname = d.getString("nickname");
    // Country and digest are folded to lower case on loading; the setters and the identity
    // constructor store them as given.
    nationality = toLower(d.getString("nationality"));
    avatarHash = toLower(d.getString("avatarHash"));
    uid = d.getUInt("uid");
    pub_uid = d.getUInt("pub_uid");
    online = d.getBool("online", false);
    nameDisplayMode = d.getInt("nameDisplayMode", false, 0);

    // A missing aid reads as off: the file's defaults, not a new profile's.
    p.straightShot = d.getBool("assistances.straightShot", false);
    p.shaftDeflection = d.getBool("assistances.shaftDeflection", false);
    // Out-of-range integers move to the nearer limit: 7 becomes 2 and -1 becomes 0.
    p.aid_viewAngle = leerEnteroLimitado(d, "assistances.aid_viewAngle", 0, 0, 2);
    p.aimLines = static_cast<std::int16_t>(leerEnteroLimitado(d, "assistances.aimLines", 0, 0, 2));
    p.trackingLines = d.getBool("trackingLines", false);
    p.gamerulesTips = d.getBool("gamerulesTips", false);
    p.showBIHSignal = d.getBool("showBIHSignal", true);
    p.animationStepBack = d.getBool("animationStepBack", true);
    p.invert_x = d.getBool("invert_x", false);
    // A file without this key gives false, while a new profile starts with true.
    p.invert_y = d.getBool("invert_y", false);
    p.useControlInterpolation = d.getBool("useControlInterpolation", true);
    p.camUseSmooth = d.getBool("camUseSmooth", false);
    p.resetCue = d.getBool("resetCue", true);

    // Sensitivities outside their range (or not numbers at all) fall back to the usual values.
    const double xsens = leerReal(d, "Xsens", 0.0);
    const double ysens = leerReal(d, "Ysens", 0.0);
    // This is a replacement, not a clamp: a stored 1.5 gives 0.6 rather than 1. A missing key
    // reads as 0, fails the lower test and takes the same route, as does an infinity at the upper
    // one.
    p.Xsens = xsens > 0.0 && xsens <= 1.0 ? static_cast<float>(xsens) : 0.6f;
    p.Ysens = ysens > 0.0 && ysens <= 100.0 ? static_cast<float>(ysens) : 0.4f;

    // The first number is the default for a missing or unreadable key, the other two are the
    // limits: no key gives 30, a stored 5 gives 20 and a stored 500 gives 120.
    p.fov = leerFloatLimitado(d, "fov", 30.0, 20.0, 120.0);
    p.backStrokeSpeedFactor = leerFloatLimitado(d, "backStrokeSpeedFactor", 0.98, 0.0, 1.0);
    p.maxBackSwing = leerFloatLimitado(d, "maxBackSwing", 0.5, 0.25, 2.0);
    p.camTurnMotionSpeed = leerFloatLimitado(d, "camTurnMotionSpeed", 0.55, 0.0, 1.0);
    p.headTilt = leerFloatLimitado(d, "headTilt", 0.25, 0.0, 1.0);
    p.actionAfterStroke = leerEnteroLimitado(d, "actionAfterStroke", 2, 0, 4);
    p.englishAimingMode = leerEnteroLimitado(d, "englishAimingMode", 2, 0, 2);
    p.initialHeadToBallDistance = limitarDistanciaCabeza(leerReal(d, "initialHeadToBallDistance", 1.2));
    p.initialCueElevation = limitar(leerReal(d, "initialCueElevation", 1.5), 0.0, 10.0);
    // Going through the setter applies its own clamp, given in single precision, on top of this
    // one.
    setDistTipCueball(leerFloatLimitado(d, "distTipCueball", 0.003, 0.002, 0.06));
    // The curve has no range, so any finite slope and intercept are accepted. The defaults are a
    // slope of 0 and an intercept of 1.
    inputCurve_m = leerRealFinito(d, "inputCurve_m", 0.0);
    inputCurve_c = leerRealFinito(d, "inputCurve_c", 1.0);

    // Read as signed and taken as unsigned: a negative count is a huge one.
    p.shotSpeedAccum = limitar(static_cast<std::uint32_t>(d.getInt("shotSpeedAccum", false, 50)), 4u, 250u);
    const auto muestreo = static_cast<std::uint32_t>(d.getInt("shotSampling", false, 10));
    // Zero is raised to 1 and everything above 50 is cut to 50, a wrapped negative included.
    const std::uint32_t muestras = muestreo == 0 ? 1u : std::min(muestreo, 50u);
    // The quarter is cut to a whole number: with shotSpeedAccum at 30 it is 7.5, so a sampling of
    // 10 becomes 7. As shotSpeedAccum is at least 4 by now, the quarter is at least 1 and the
    // result cannot fall to 0. This is why shotSpeedAccum must be limited first.
    p.shotSampling = std::min(muestras, static_cast<std::uint32_t>(static_cast<float>(p.shotSpeedAccum) * 0.25f));

    // Lengths are counted in bytes, so a name with accented letters in UTF-8 reaches the limit
    // with fewer characters. Unlike the preferences, a bad name is refused, not corrected.
    if (surname.empty() || surname.size() > kMaxSurname)
        throw std::runtime_error("Unsupported surname for player " + rutaTexto);
    if (nationality.empty()) nationality = "us";
    if (nickname.empty() || nickname.size() > kMaxNickname)
        throw std::runtime_error("Unsupported nickname for player " + rutaTexto);

    p.controles.read(properties);
    // Cues are read after the preferences because crearTaco hands each new cue the player's
    // tip-to-ball distance and pull-back.
    leerTacos(porras, flechas);
}

// ---- writing the profile ----------------------------------------------------------------------

void Jugador::escribirPerfil() {
    JsonStore& d = properties;
    const PreferenciasJugador& p = preferencias_;
    // Emptying the document first keeps keys that are no longer written from surviving in the
    // file. A new stored preference therefore needs a line here as well as one in leerPerfil, or
    // it is lost at the next save.
    d.clear();
    d.putString("name", getNombre());
    d.putString("surname", surname);
    d.putString("nickname", nickname);
    d.putString("nationality", nationality);
    d.putString("avatarHash", avatarHash);
    d.putUInt("uid", uid);
    d.putUInt("pub_uid", pub_uid);
    d.putInt("assistances.aimLines", p.aimLines);
    d.putBool("assistances.straightShot", p.straightShot);
    d.putBool("assistances.shaftDeflection", p.shaftDeflection);
    d.putInt("assistances.aid_viewAngle", p.aid_viewAngle);
    d.putBool("trackingLines", p.trackingLines);
    d.putDouble("backStrokeSpeedFactor", p.backStrokeSpeedFactor);
    d.putBool("useControlInterpolation", p.useControlInterpolation);
    d.putDouble("maxBackSwing", p.maxBackSwing);
    d.putDouble("Ysens", p.Ysens);
    d.putDouble("Xsens", p.Xsens);
    d.putBool("animationStepBack", p.animationStepBack);
    d.putBool("invert_x", p.invert_x);
    d.putBool("invert_y", p.invert_y);
    d.putUInt("shotSampling", p.shotSampling);
    d.putUInt("shotSpeedAccum", p.shotSpeedAccum);
    d.putDouble("inputCurve_m", inputCurve_m);
    d.putDouble("inputCurve_c", inputCurve_c);
    d.putDouble("camTurnMotionSpeed", p.camTurnMotionSpeed);
    d.putBool("camUseSmooth", p.camUseSmooth);
    d.putBool("resetCue", p.resetCue);
    d.putDouble("initialCueElevation", p.initialCueElevation);
    d.putBool("online", online);
    d.putDouble("fov", p.fov);
    d.putBool("gamerulesTips", p.gamerulesTips);
    d.putBool("showBIHSignal", p.showBIHSignal);
    d.putInt("nameDisplayMode", nameDisplayMode);
    d.putInt("actionAfterStroke", p.actionAfterStroke);
    d.putInt("englishAimingMode", p.englishAimingMode);
    // The preferences can be changed freely through preferencias(), so this value is limited again
    // on the way out. The other preferences put here are written as they stand and corrected at
    // the next load.
    d.putDouble("initialHeadToBallDistance", limitarDistanciaCabeza(p.initialHeadToBallDistance));
    d.putDouble("distTipCueball", distTipCueball_);
    d.putDouble("headTilt", p.headTilt);
    escribirTacos();
    p.controles.write(d);
}

bool Jugador::guardarPerfil(const std::wstring& ruta) {
    const std::wstring destino = ruta.empty() ? properties.getFilePath() : ruta;
    // Leaving before escribirPerfil keeps the document as it was when there is nowhere to write.
    if (destino.empty()) return false;
    escribirPerfil();
    // The old file is kept as a numbered copy before it is replaced; a file too small to hold
    // a profile is not worth one.
    backupFile(destino, kCopiasPerfil, [&destino] {
        // Existence is tested first, so the size is asked only of a file that is there. The
        // comparison is strict: 50 bytes give no copy, 51 do.
        return existeArchivo(destino) && getFileAttributesInfo(destino) > kTamanoMinimoCopia;
    });
    // The argument is passed on as received, not destino: an empty path tells the store to use the
    // file it already has.
    return properties.save(ruta);
}

bool Jugador::borrarArchivo() {
    const std::wstring ruta = properties.getFilePath();
    if (ruta.empty()) return true;
    std::error_code error;
    // Removing a file that is already gone yields false without an error, so the answer is false
    // in that case too. The profile keeps its path and its fields.
    return std::filesystem::remove(platform::resolvePath(ruta), error) && !error;
}

std::wstring Jugador::getRutaArchivo() const { return properties.getFilePath(); }

// ---- element and player operations ------------------------------------------------------------

std::string Jugador::getIdentificador() const { return nickname; }

std::string Jugador::getHash() const {
    std::string digestos;
    // Order counts: the same cues in another order give another digest. The list in use is taken,
    // so switching to the match cues changes the result.
    for (const auto& taco : *tacosActuales) digestos += taco->getHash();
    return md5Hex(digestos);
}

bool Jugador::esJugadorIndividual() const { return true; }

int Jugador::getNumMiembros() const { return 1; }

bool Jugador::getMarcaEquipo() const { return false; }

Jugador* Jugador::getMiembro(int) { return this; }

Jugador* Jugador::getJugador(int) { return this; }

OpcionesGolpe Jugador::getOpcionesGolpe() const {
    // The first switch is the inverse of the preference: shaftDeflection off gives 1, on gives 0.
    return {static_cast<std::uint8_t>(!preferencias_.shaftDeflection), 1, 1, 0, 0, 0};
}

bool Jugador::esHumano() const { return true; }

// The whole record is overwritten, so nothing from an earlier shot stays in salida.
void Jugador::pensar(DatosApunteTiro& salida, const RackBolas&, Mesa&, std::int32_t) { salida = DatosApunteTiro{}; }

void Jugador::interrumpir() {}

// ---- names, avatar, records, preferences ------------------------------------------------------

std::string formatearNombreJugador(std::int32_t modo, const std::string& nombre, const std::string& surname,
                                   const std::string& nickname) {
    if (modo == 1) return nombre + " '" + nickname + "' " + surname;
    if (modo == 2) return nickname;
    return nombre + " " + surname;
}

std::string Jugador::getNombreMostrado() const {
    return formatearNombreJugador(nameDisplayMode, getNombre(), surname, nickname);
}

std::wstring Jugador::rutaAvatar() const {
    return online ? rutaAvatarOnline(pub_uid, avatarHash) : rutaEnCarpetaAvatar(nickname + ".png");
}

std::shared_ptr<PlayerStatsRepositoryLocal> Jugador::abrirEstadisticas() {
    // The lock covers both the test and the creation, so two threads calling at once receive the
    // same store.
    std::lock_guard<std::mutex> cerrojo(cerrojoEstadisticas);
    if (!estadisticas) {
        // Identifier and path are fixed when the store is made. A later change of nickname, uid or
        // file shows only after soltarEstadisticas and a new call.
        const std::string identificador = online ? std::to_string(uid) + "_online" : nickname + "_offline";
        const std::wstring perfil = properties.getFilePath();
        // A profile file ana.ply gives ana_records.dat in the same folder.
        const std::wstring registros =
            perfil.empty() ? std::wstring() : getFolderOfPathW(perfil) + L"/" + getFileNameW(perfil, false) + L"_records.dat";
        estadisticas = std::make_shared<PlayerStatsRepositoryLocal>(identificador, registros);
    }
    return estadisticas;
}

void Jugador::soltarEstadisticas() {
    std::lock_guard<std::mutex> cerrojo(cerrojoEstadisticas);
    // Only this profile's reference is dropped; a caller still holding the pointer keeps the store
    // alive.
    estadisticas.reset();
}

void Jugador::copiarPreferencias(const Jugador& otro) {
    preferencias_ = otro.preferencias_;
    // The field is assigned directly because setDistTipCueball would also pass the distance to
    // every cue of the list in use.
    distTipCueball_ = otro.distTipCueball_;
}
