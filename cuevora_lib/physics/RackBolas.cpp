#include "physics/RackBolas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <boost/property_tree/ptree.hpp>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/FileHelpers.h"
#include "foundation/RecordReading.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "physics/Area.h"

namespace {

constexpr double kSeno60 = 0.8660254037844386;
const Vector3d kAparcada{1000.0, 1000.0, 1000.0};
constexpr RackBolas::Color kColorPorDefecto{240.0f / 255.0f, 240.0f / 255.0f, 240.0f / 255.0f, 1.0f};

// One draw of the rules' generator as a fraction of 2^32.
double fraccion(utiles_random::RandomGeneratorUInt& generador) {
    return static_cast<double>(generador.draw()) * 0x1p-32;
}

void aparcar(Bola& b) {
    b.pocketed = true;
    b.position = kAparcada;
}

// A colour component of the file, 0 to 255, as a fraction; false when it is not a number.
bool componente(const std::string& texto, float& valor) {
    const char* inicio = texto.c_str();
    char* fin = nullptr;
    const double v = std::strtod(inicio, &fin);
    while (*fin == ' ' || *fin == '\t') ++fin;
    if (fin == inicio || *fin != '\0' || !std::isfinite(v)) return false;
    valor = static_cast<float>(v / 255.0);
    return true;
}

void exigirPositivo(double valor, const char* que, std::size_t bola) {
    if (!(std::isfinite(valor) && valor > 0.0))
        throw std::runtime_error(std::string("Not valid ") + que + " of ball " + std::to_string(bola));
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

RackBolas::RackBolas() : balls(1) { setSuciedad(0); }

RackBolas::RackBolas(const std::string& rutaArchivo) {
    ElementoJuego::cargar(utf8ToWide(rutaArchivo));
    carpetaArchivo_ = getFolderOfPath(rutaArchivo);
    static_cast<Tileable&>(*this) = Tileable(rutaArchivo);
    balls.reserve(MAX_BOLAS);
    cargarBolas();
    cueBallIndex = 0;
    dirtLevel = 10;

    // The set's own cue-ball set.
    ownCueBall.name = name;
    ownCueBall.packs = packs;
    const float tx = properties.getFloat("cueball.tileX", 0.0f), ty = properties.getFloat("cueball.tileY", 0.0f);
    ownCueBall.tileX = std::isfinite(tx) && std::fabs(static_cast<double>(tx)) >= 1e-6 ? tx : tileX;
    ownCueBall.tileY = std::isfinite(ty) && std::fabs(static_cast<double>(ty)) >= 1e-6 ? ty : tileY;
    ownCueBall.maker = maker;
    ownCueBall.texturePath = gfxFolder.empty() ? std::string() : findTextureFile(gfxFolder, 0);
    ownCueBall.cargarPreview();
    ownCueBall.textureDigest = hashTexturaBola(0);
    ownCueBall.isTrainingSet = isTrainingSet;
    ownCueBall.owner = this;
    cueBallEnUso_ = &ownCueBall;
}

RackBolas::RackBolas(const RackBolas& otro)
    : ElementoJuego(otro), Serializable(otro), Tileable(otro), balls(otro.balls), cueBallIndex(otro.cueBallIndex),
      dirtLevel(otro.dirtLevel), sphericalQuality(otro.sphericalQuality), regularFriction(otro.regularFriction),
      frozenFriction(otro.frozenFriction), frictionFullDirtyFactor(otro.frictionFullDirtyFactor), maker(otro.maker),
      radius(otro.radius), ownCueBall(otro.ownCueBall), gfxFolder(otro.gfxFolder), gfxParams(otro.gfxParams),
      shareCueBall(otro.shareCueBall), acceptCueBall(otro.acceptCueBall), isTrainingSet(otro.isTrainingSet),
      colours(otro.colours), carpetaArchivo_(otro.carpetaArchivo_) {
    if (ownCueBall.owner == &otro) ownCueBall.owner = this;
    cueBallEnUso_ = otro.usaCueBallPropia() ? &ownCueBall : otro.cueBallEnUso_;
}

RackBolas& RackBolas::operator=(const RackBolas& otro) {
    if (this == &otro) return *this;
    ElementoJuego::operator=(otro);
    Serializable::operator=(otro);
    Tileable::operator=(otro);
    balls = otro.balls;
    cueBallIndex = otro.cueBallIndex;
    dirtLevel = otro.dirtLevel;
    sphericalQuality = otro.sphericalQuality;
    regularFriction = otro.regularFriction;
    frozenFriction = otro.frozenFriction;
    frictionFullDirtyFactor = otro.frictionFullDirtyFactor;
    maker = otro.maker;
    radius = otro.radius;
    ownCueBall = otro.ownCueBall;
    if (ownCueBall.owner == &otro) ownCueBall.owner = this;
    gfxFolder = otro.gfxFolder;
    gfxParams = otro.gfxParams;
    shareCueBall = otro.shareCueBall;
    acceptCueBall = otro.acceptCueBall;
    isTrainingSet = otro.isTrainingSet;
    colours = otro.colours;
    carpetaArchivo_ = otro.carpetaArchivo_;
    cueBallEnUso_ = otro.usaCueBallPropia() ? &ownCueBall : otro.cueBallEnUso_;
    return *this;
}

// ---- loading --------------------------------------------------------------------------------

void RackBolas::cargarBolas() {
    const int numero = properties.getInt("numballs", false, 0);
    if (numero == 0) throw std::runtime_error("Number of balls not specified");
    if (numero < 0 || static_cast<std::size_t>(numero) > MAX_BOLAS)
        throw std::runtime_error("Number of balls not valid: " + std::to_string(numero));
    balls.resize(static_cast<std::size_t>(numero));

    maker = properties.getString("maker");
    radius = properties.getDouble("radius", 0.0);
    const double masa = properties.getDouble("mass", 0.0);
    sphericalQuality = properties.getDouble("sphericalQuality", 0.5);
    regularFriction = {properties.getDouble("frictionParams.regular.p1", 0.009951),
                       properties.getDouble("frictionParams.regular.p2", 0.108),
                       properties.getDouble("frictionParams.regular.p3", -1.088)};
    frozenFriction = {properties.getDouble("frictionParams.frozen.p1", 0.02),
                      properties.getDouble("frictionParams.frozen.p2", 0.108),
                      properties.getDouble("frictionParams.frozen.p3", -1.088)};
    frictionFullDirtyFactor = properties.getDouble("frictionParams.frictionFullDirtyFactor", 1.85);
    isTrainingSet = properties.getBool("isTrainingSet", false);
    const std::string gfx = properties.getString("gfx_file");
    if (!gfx.empty()) gfxFolder = carpetaArchivo_ + "\\" + gfx;
    shareCueBall = properties.getBool("cueball.share", true);
    acceptCueBall = properties.getBool("cueball.acceptOther", true);
    cargarColores();
    Tileable::cargar(properties);

    for (std::size_t i = 0; i < balls.size(); ++i) {
        Bola& b = balls[i];
        const std::string clave = "balls." + std::to_string(i);
        b.number = static_cast<std::int32_t>(i);
        b.radius = properties.getDouble(clave + ".radius", radius);
        b.mass = properties.getDouble(clave + ".mass", masa);
        exigirPositivo(b.radius, "radius", i);
        exigirPositivo(b.mass, "mass", i);
        b.sphericalQuality = sphericalQuality;
        b.regularFriction = regularFriction;
        b.frozenFriction = frozenFriction;
        b.frictionFullDirtyFactor = frictionFullDirtyFactor;
    }
    cargarPreview();
}

void RackBolas::cargarColores() {
    colours.clear();
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const int n = static_cast<int>(i);
        std::vector<Color> lista;
        for (const auto& [claveColor, color] : properties.getChild("colours." + std::to_string(i))) {
            std::vector<float> valores;
            for (const auto& [claveComponente, c] : color) {
                float v = 0.0f;
                if (!componente(c.data(), v))
                    throw std::runtime_error("Not valid colour of ball " + std::to_string(i));
                valores.push_back(v);
            }
            if (valores.size() < 3) continue;
            lista.push_back({valores[0], valores[1], valores[2], valores.size() > 3 ? valores[3] : 1.0f});
        }
        if (lista.empty()) lista = n == 0 ? std::vector<Color>{kColorPorDefecto} : colours[n - 1];
        colours[n] = std::move(lista);
    }
}

void RackBolas::cargarPreview() {
    if (!previewPath.empty() || gfxFolder.empty()) return;
    const std::string candidato = gfxFolder + "\\" + getIdentificador() + "_preview.png";
    if (fileExists(candidato))
        previewPath = candidato;
    else if (fileExists(candidato + "x"))
        previewPath = candidato + "x";
}

std::string findTextureFile(const std::string& carpeta, int n) {
    for (const char* extension : {".png", ".tga", ".dds", ".bmp"}) {
        const std::string ruta = carpeta + "\\" + std::to_string(n) + extension;
        if (fileExists(ruta)) return ruta;
        if (fileExists(ruta + "x")) return ruta + "x";
    }
    return {};
}

// ---- balls ----------------------------------------------------------------------------------

std::vector<Bola> RackBolas::filtrarBolas(const std::function<bool(const Bola&)>& predicado) const {
    std::vector<Bola> elegidas;
    for (const Bola& b : balls)
        if (predicado(b)) elegidas.push_back(b);
    return elegidas;
}

std::int32_t RackBolas::getBolaMenorEnMesa() const {
    const auto n = static_cast<std::int32_t>(balls.size());
    for (std::int32_t i = 1; i < n; ++i)
        if (balls[static_cast<std::size_t>(i)].estaEnJuego()) return i;
    return n - 1;
}

void RackBolas::setSuciedad(std::int32_t nivel) {
    dirtLevel = nivel;
    for (Bola& b : balls) b.dirt = static_cast<float>(nivel);
}

void RackBolas::atenuarMarcas(float factor) {
    for (Bola& b : balls) b.atenuarMarcas(factor);
}

void RackBolas::limpiarHistorial() {
    for (Bola& b : balls) {
        b.reiniciar();
        b.marks.clear();
        b.tableContacts.clear();
        b.onSurface = false;
    }
}

std::string RackBolas::hashTexturaBola(int n) const {
    return properties.getString("balls." + std::to_string(n) + ".hash");
}

// ---- element --------------------------------------------------------------------------------

std::string RackBolas::getHash() const {
    std::string texto = valueDigestInt(static_cast<std::int32_t>(balls.size())) + valueDigest(maker) +
                        valueDigestInt(acceptCueBall ? 1 : 0) + valueDigestInt(shareCueBall ? 1 : 0) +
                        valueDigestDouble(radius) + valueDigestDouble(sphericalQuality);
    for (double p : regularFriction) texto += valueDigestDouble(p);
    for (double p : frozenFriction) texto += valueDigestDouble(p);
    texto += valueDigestDouble(frictionFullDirtyFactor) + ElementoJuego::getHash();
    return valueDigest(texto);
}

std::string RackBolas::getParametrosJson() const {
    JsonStore parametros;
    parametros.putString("acceptCueBall", acceptCueBall ? "1" : "0");
    parametros.putString("shareCueBall", shareCueBall ? "1" : "0");
    parametros.putDouble("sphericalQuality", sphericalQuality);
    return parametros.toJsonText();
}

// ---- serialised form ------------------------------------------------------------------------

ByteVector& RackBolas::serialize(ByteVector& out) const {
    writeValue(out, static_cast<std::uint32_t>(balls.size()));
    for (const Bola& b : balls) {
        writeValue(out, static_cast<std::uint32_t>(b.currentVersion));
        b.serialize(out);
    }
    writeValue(out, cueBallIndex);
    return out;
}

ByteCursor& RackBolas::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "ball set");
    const std::uint32_t numero = cursor.read<std::uint32_t>();
    if (numero > MAX_BOLAS) throw BadRecord("Ball set record holds too many balls: " + std::to_string(numero));
    if (numero != balls.size())
        throw BadRecord("Ball set record holds " + std::to_string(numero) + " balls for a set of " +
                        std::to_string(balls.size()));
    // Read into copies so that a record that fails half-way leaves the set as it was.
    std::vector<Bola> leidas = balls;
    for (Bola& b : leidas) {
        b.version = static_cast<std::int32_t>(cursor.read<std::uint32_t>());
        b.deserialize(cursor);
    }
    const std::uint32_t indice = cursor.read<std::uint32_t>();
    if (indice >= numero) throw BadRecord("Ball set record names cue ball " + std::to_string(indice));
    balls = std::move(leidas);
    cueBallIndex = indice;
    return cursor;
}

// ---- racking --------------------------------------------------------------------------------

RackBolas::Orden RackBolas::reiniciarRack(int n) {
    if (n < 1 || static_cast<std::size_t>(n) > balls.size()) throw std::runtime_error("Ball set too small for the rack");
    Orden orden(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        orden[static_cast<std::size_t>(i)] = i;
        Bola& b = balls[static_cast<std::size_t>(i)];
        b.rackGroup = 0;
        b.clusterMark = i == 0 ? 0 : 4;
        b.pocketed = false;
        b.falling = false;
        b.offTable = false;
    }
    return orden;
}

void RackBolas::barajar(Orden& orden, const MapaFijo& fijos, utiles_random::RandomGeneratorUInt& generador) {
    for (std::size_t n = orden.size(); n >= 2; --n) std::swap(orden[n - 1], orden[generador.draw() % n]);
    for (const auto& [bola, posicion] : fijos) {
        const auto donde = std::find(orden.begin(), orden.end(), bola);
        if (donde == orden.end() || posicion < 0 || static_cast<std::size_t>(posicion) >= orden.size())
            throw std::runtime_error("Rack position not valid");
        std::swap(*donde, orden[static_cast<std::size_t>(posicion)]);
    }
}

void RackBolas::situarBolas(const Orden& orden, int cuantas, const Vector3d& apice,
                            utiles_random::RandomGeneratorUInt& generador) {
    if (cuantas < 0 || orden.size() < static_cast<std::size_t>(cuantas) + 1 || balls.size() < 2)
        throw std::runtime_error("Ball set too small for the rack");
    for (int indice : orden)
        if (indice < 0 || static_cast<std::size_t>(indice) >= balls.size())
            throw std::runtime_error("Ball set too small for the rack");
    for (std::size_t i = 1; i < balls.size(); ++i) aparcar(balls[i]);
    const double d = balls[1].radius + 1e-15;
    // Row i starts at position 1 + i(i+1)/2; position p is the j-th of its row.
    int fila = 0, inicioFila = 1;
    for (int p = 1; p <= cuantas; ++p) {
        if (p >= inicioFila + fila + 1) {
            inicioFila += fila + 1;
            ++fila;
        }
        const int j = p - inicioFila;
        const double e2 = fraccion(generador) * 1e-15 - 5e-16;
        const double e1 = fraccion(generador) * 1e-15 - 5e-16;
        Bola& b = balls[static_cast<std::size_t>(orden[static_cast<std::size_t>(p)])];
        b.position = {apice.x + (j * 2 * d - fila * d + e1), apice.y + (fila * 2 * d * kSeno60 + e2), apice.z};
        b.hasPlacementArea = false;
        b.setPlacementArea(nullptr);
        b.clusterMark = 4;
        b.rackGroup = 0;
        b.pocketed = false;
        b.offTable = false;
    }
}

RackBolas::Orden RackBolas::colocarEnPlantilla(const MapaFijo& fijos, double largoMesa,
                                               utiles_random::RandomGeneratorUInt& generador) {
    Orden orden = reiniciarRack(16);
    for (const auto& [bola, posicion] : fijos) {
        const auto donde = std::find(orden.begin(), orden.end(), bola);
        if (donde == orden.end() || posicion < 0 || static_cast<std::size_t>(posicion) >= orden.size())
            throw std::runtime_error("Rack position not valid");
        std::swap(*donde, orden[static_cast<std::size_t>(posicion)]);
    }
    MapaFijo conBlanca = fijos;
    conBlanca[0] = 0;  // the cue ball always ends at entry 0
    barajar(orden, conBlanca, generador);
    situarBolas(orden, 15, {0.0, largoMesa * 0.25, 0.0}, generador);
    return orden;
}

void RackBolas::colocarEnPlantillaBlackball(double largoMesa, utiles_random::RandomGeneratorUInt& generador) {
    static const MapaFijo kPlantilla{{0, 0},  {1, 1},  {2, 2},  {9, 3},   {10, 4},  {8, 5},  {3, 6},   {4, 7},
                                     {11, 8}, {5, 9},  {12, 10}, {13, 11}, {6, 12}, {14, 13}, {15, 14}, {7, 15}};
    colocarEnPlantilla(kPlantilla, largoMesa, generador);
    // Two rows back, so that the black in the centre of the third row lies on the foot spot.
    const double r = balls[1].radius;
    for (std::size_t i = 1; i < balls.size(); ++i) {
        Bola& b = balls[i];
        if (b.present && !b.pocketed && !b.offTable) b.position.y += -2.0 * (2.0 * r * kSeno60);
    }
    balls[0].position = {0.0, -0.375 * largoMesa, 0.0};
}

Vector3d posicionRackTriangulo(int p, double r) {
    const double d = 2.0 * r, h = d * kSeno60;
    if (p == 1) return {0.0, 0.0, 0.0};
    if (p == 2 || p == 3) return {(p - 2) * d - r, h, 0.0};
    if (p >= 4 && p <= 6) return {(p - 4) * d - d, 2.0 * h, 0.0};
    if (p == 7 || p == 8) return {(p - 7) * d - r, 3.0 * h, 0.0};
    if (p == 9) return {0.0, 4.0 * h, 0.0};
    return {};
}

void RackBolas::colocarEnPlantilla9Ball(double largoMesa, utiles_random::RandomGeneratorUInt& generador,
                                        bool plantilla, std::uint8_t idSolver, Area* areaSaque) {
    if (balls.size() < 10) throw std::runtime_error("Ball set too small for the rack");
    // 1. The cue ball at the head spot.
    balls[0].position = {0.0, -0.25 * largoMesa, 0.0};
    const double r = balls[1].radius + 1e-13;
    // 2. Fresh state of balls 0 to 9.
    Orden orden(10);
    for (int i = 0; i < 10; ++i) {
        Bola& b = balls[static_cast<std::size_t>(i)];
        b.pocketed = false;
        b.falling = false;
        b.offTable = false;
        if (i > 0) {
            b.clusterMark = 9;
            b.rackGroup = 0;
        }
        orden[static_cast<std::size_t>(i)] = i;
    }
    // 3. Ball 1 at the apex, ball 9 in the centre, balls 2 to 8 shuffled.
    barajar(orden, {{0, 0}, {1, 1}, {9, 5}}, generador);
    // 4. The diamond behind the foot spot.
    const Vector3d apice{0.0, 0.25 * largoMesa, 0.0};
    for (int p = 1; p <= 9; ++p)
        balls[static_cast<std::size_t>(orden[static_cast<std::size_t>(p)])].position = apice + posicionRackTriangulo(p, r);
    // 5. Balls beyond the nine parked; the racked balls have no area.
    for (std::size_t i = 10; i < balls.size(); ++i) aparcar(balls[i]);
    for (int i = 1; i <= 9; ++i) {
        balls[static_cast<std::size_t>(i)].hasPlacementArea = false;
        balls[static_cast<std::size_t>(i)].setPlacementArea(nullptr);
    }
    // 6. Template rack (two rows back) or the looser hand rack: collision factors of the wings.
    Bola& ala4 = balls[static_cast<std::size_t>(orden[4])];
    Bola& ala6 = balls[static_cast<std::size_t>(orden[6])];
    if (plantilla) {
        for (int i = 1; i <= 9; ++i) balls[static_cast<std::size_t>(i)].position.y += -2.0 * (2.0 * r * kSeno60);
        for (Bola* ala : {&ala4, &ala6}) ala->factors = {1.0, fraccion(generador) * 0.22000000000000008 + 0.7, 1.0};
    } else {
        for (Bola* ala : {&ala4, &ala6}) {
            const double b = fraccion(generador) * 0.25 + 1.5;
            const double a = fraccion(generador) * 0.15 + 0.15;
            ala->factors = {a, b, 1.0};
        }
    }
    // 7. Cue ball in hand, the 9 damped, the break contact left to the cluster solver.
    balls[0].setPlacementArea(areaSaque);
    balls[0].hasPlacementArea = areaSaque != nullptr;
    setTripleCoefficient(balls[9], 0.2);
    for (Bola* marcada : {&balls[1], &balls[static_cast<std::size_t>(orden[9])]}) {
        marcada->rackGroup = idSolver;
        marcada->clusterMark = 9;
    }
}

// ---- touching groups ------------------------------------------------------------------------

namespace {

// Two balls closer than this (surface to surface, metres) touch.
constexpr double kHuecoGrupo = 1e-5;

bool enGrupoPosible(const Bola& b) { return b.estaEnJuego() && b.clusterMark != -1; }

}  // namespace

std::size_t RackBolas::contarGrupo(int numero, std::vector<int>& grupo) const {
    if (numero < 0 || static_cast<std::size_t>(numero) >= balls.size()) return grupo.size();
    grupo.push_back(numero);
    const Bola& b = balls[static_cast<std::size_t>(numero)];
    for (std::size_t j = 1; j < balls.size(); ++j) {
        const Bola& otra = balls[j];
        if (!enGrupoPosible(otra)) continue;
        if (std::find(grupo.begin(), grupo.end(), static_cast<int>(j)) != grupo.end()) continue;
        const double hueco = (otra.position - b.position).length() - b.radius - otra.radius;
        if (hueco < kHuecoGrupo) contarGrupo(static_cast<int>(j), grupo);
    }
    return grupo.size();
}

void RackBolas::marcarGrupos() {
    std::vector<bool> recogida(balls.size(), false);
    std::vector<int> grupo;
    for (std::size_t i = 1; i < balls.size(); ++i) {
        const Bola& b = balls[i];
        if (!b.estaEnJuego() || recogida[i] || b.clusterMark == -1) continue;
        if (b.clusterMark >= 2 && b.rackGroup != 0) continue;  // racked for a cluster solver
        grupo.clear();
        contarGrupo(static_cast<int>(i), grupo);
        for (int n : grupo) recogida[static_cast<std::size_t>(n)] = true;
        if (grupo.size() == 1) {
            balls[i].clusterMark = 0;
            balls[i].rackGroup = 0;
            continue;
        }
        const auto marca = static_cast<std::int8_t>(std::min<std::size_t>(grupo.size(), 127));
        for (int n : grupo) {
            Bola& m = balls[static_cast<std::size_t>(n)];
            if (m.clusterMark < 2) m.rackGroup = 0;
            m.clusterMark = marca;
        }
    }
    for (std::size_t i = 1; i < balls.size(); ++i) {
        if (!balls[i].estaEnJuego()) {
            balls[i].clusterMark = 0;
            balls[i].rackGroup = 0;
        }
    }
}
