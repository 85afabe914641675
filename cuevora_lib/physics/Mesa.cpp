#include "physics/Mesa.h"

#include "foundation/DataFiles.h"
#include "foundation/EmbeddedConstants.h"
#include "foundation/FileHelpers.h"
#include "foundation/GameTypes.h"
#include "foundation/JsonStore.h"
#include "foundation/PropertyTreeHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "physics/ContactBasisCache.h"
#include "physics/Tapete.h"
#include "platform/Paths.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Game-type bits of the table (GameTypes.h).
constexpr std::int32_t kPool = 1, kSnooker = 2, kPoolBritish = 4, kPoolChinese = 8, kCarom = 16, kPyramid = 32;

std::string formato4(double v) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.4f", v);
    return texto;
}

// The folder of a document's file, as the game writes paths.
std::string carpetaDe(const JsonStore& s) { return getFolderOfPath(wideToUtf8(s.getFilePath())); }

// Whether `ruta` lies inside the folder `raiz` (both absolute and normalised).
bool dentroDe(const std::filesystem::path& ruta, const std::filesystem::path& raiz) {
    auto r = raiz.begin();
    auto p = ruta.begin();
    for (; r != raiz.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing separator of a folder path
        if (p == ruta.end() || *p != *r) return false;
    }
    return p != ruta.end();
}

// The vertex through the matrix (w = 1), in single precision.
Vector3d transformar(const Matrix4f& m, const Malla3D::Punto& v) {
    const float x = m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12];
    const float y = m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13];
    const float z = m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14];
    return {x, y, z};
}

// The role of a physics object: the first prefix its name starts with; for numbered roles the
// character after the prefix must be a digit from 1 to 9.
enum class Rol { Tronera, MarcaTronera, InteriorTronera, Banda, Tapete, BordeMesa, AreaJuego, Boca, SuperiorBanda,
                 BordeTapete, Otro };

struct Prefijo {
    const char* texto;
    Rol rol;
    bool numerado;
};

constexpr Prefijo kPrefijos[] = {
    {"pocket", Rol::Tronera, true},           {"pos_pocket", Rol::MarcaTronera, true},
    {"int_pocket", Rol::InteriorTronera, true}, {"cushion", Rol::Banda, true},
    {"cloth", Rol::Tapete, false},            {"border_table", Rol::BordeMesa, false},
    {"playing_area", Rol::AreaJuego, false},  {"int_cushion", Rol::Boca, false},
    {"sup_cushion", Rol::SuperiorBanda, false}, {"border_cloth", Rol::BordeTapete, false},
};

Rol rolDe(const std::string& nombre, int& numero) {
    for (const Prefijo& p : kPrefijos) {
        const std::string_view prefijo(p.texto);
        if (nombre.compare(0, prefijo.size(), prefijo) != 0) continue;
        if (p.numerado) {
            const char n = nombre.size() > prefijo.size() ? nombre[prefijo.size()] : '\0';
            if (n < '1' || n > '9') throw std::runtime_error("Invalid physics object name " + nombre);
            numero = n - '0';
        }
        return p.rol;
    }
    return Rol::Otro;
}

template <typename T>
void crecer(std::vector<T>& v, int n) {
    if (v.size() < static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n));
}

}  // namespace

Mesa::Mesa(const std::string& archivo) : ElementoJuegoGrafico(archivo) {
    // The tables folder: parents resolve only inside it. A table file that lies elsewhere (a
    // test, a tool) keeps its parents within its own folder.
    const std::filesystem::path catalogo = platform::absolutePath("..\\data\\tables");
    const std::filesystem::path propio = platform::absolutePath(archivo);
    raizMesas_ = dentroDe(propio, catalogo) ? catalogo.string() : propio.parent_path().string();
    const std::size_t barra = archivo.find_last_of("/\\");
    carpetaArchivo_ = barra == std::string::npos ? std::string(".") : archivo.substr(0, barra);
    inicializar();
}

Mesa::~Mesa() = default;

std::string Mesa::getIdentificador() const {
    std::string id = manufacturer + " " + getNombre() + " " + tableSize + "ft";
    if (!variationNames.empty()) id += " " + variationNames;
    return id;
}

std::string Mesa::getHash() const {
    if (digest_.empty()) calcularHash();
    return digest_;
}

double Mesa::getLongitud() const { return largo(); }

std::string Mesa::getFabricante() const { return manufacturer; }

std::string Mesa::getParametrosJson() const {
    boost::property_tree::ptree arbol;
    arbol.put("size", std::to_string(std::atoi(tableSize.c_str())));
    arbol.put("tdf", formato4(tdf));
    arbol.put("speed", formato4(cfRestitCushion));
    std::ostringstream texto;
    boost::property_tree::write_json(texto, arbol, true);
    return texto.str();
}

bool Mesa::inicializar() {
    const std::string nombre = getNombre();
    name.clear();
    leerArchivo(properties);
    if (name.empty()) name = nombre;
    if (lightmapPrefix.empty()) lightmapPrefix = manufacturer + " " + getNombre() + " " + tableSize + "ft";
    if (lightmapLocation.empty()) lightmapLocation = lightmapPrefix;
    buscarRutaPreview(carpetaDe(properties), "");

    const std::int32_t tipos = gameTypeMask;
    if (cfSpinZCushion == 0.0) {
        cfSpinZCushion = (tipos & kPool) ? 0.015 : (tipos & (kSnooker | kPoolChinese | kPoolBritish)) ? 0.025 : 0.01;
    }
    if (cfCushionImpulseFrictionFactor == 0.0) cfCushionImpulseFrictionFactor = 1.0;
    if (cfCushionHeightFactor == 0.0) cfCushionHeightFactor = 0.18;
    std::vector<float> bajo, alto;
    if (tipos & (kSnooker | kPoolBritish | kPoolChinese | kPyramid)) {
        if (cushionSoundMultiplier == 1.0f) cushionSoundMultiplier = 0.8f;
        bajo = {0.0f, 1.0f, 1.0f, 1.0f};
        alto = {0.1f, 0.0f, 15.0f, 0.5f};
    } else if (tipos & kCarom) {
        bajo = {0.0f, 0.4f, 1.0f, 0.4f};
        alto = {5.0f, 0.0f, 20.0f, 1.0f};
    } else {
        bajo = {0.0f, 1.6f, 100.0f, 0.0f};
        alto = {0.0f, 0.005f, 30.0f, 0.93f};
    }
    if (cushionSoundLow.size() < 4) cushionSoundLow = bajo;
    if (cushionSoundHigh.size() < 4) cushionSoundHigh = alto;
    return !physicsFile.empty();
}

bool Mesa::leerArchivo(const JsonStore& s) {
    std::set<std::string> vistos{platform::absolutePath(wideToUtf8(s.getFilePath())).string()};
    return leerNivel(s, vistos, 0);
}

bool Mesa::leerNivel(const JsonStore& s, std::set<std::string>& vistos, int profundidad) {
    const std::string carpeta = carpetaDe(s);
    const std::string padre = s.getString("parent");
    JsonStore p;
    if (!padre.empty()) {
        const std::string rutaPadre = carpeta + "\\" + padre;
        const std::string absoluta = platform::absolutePath(rutaPadre).string();
        if (!dentroDe(std::filesystem::path(absoluta), std::filesystem::path(raizMesas_))) {
            throw std::runtime_error("Table parent file refused: " + rutaPadre + " (outside the tables folder)");
        }
        if (profundidad >= kMaxAncestros) {
            throw std::runtime_error("Table parent file refused: " + rutaPadre + " (parent chain too deep)");
        }
        if (!vistos.insert(absoluta).second) {
            throw std::runtime_error("Table parent file refused: " + rutaPadre + " (parent chain loops)");
        }
        if (fileExists(rutaPadre)) {
            if (!p.loadFile(utf8ToWide(rutaPadre))) throw std::runtime_error("Error parsing file " + rutaPadre);
        } else {
            std::ostringstream texto;
            if (readEncryptedFile(rutaPadre + "x", texto) < 0) {
                throw std::runtime_error("Parent table file not found: " + rutaPadre);
            }
            if (!p.loadFromText(texto.str(), utf8ToWide(rutaPadre))) {
                throw std::runtime_error("Error parsing file " + rutaPadre + "x");
            }
        }
    }

    if (!p.getFilePath().empty()) {
        leerNivel(p, vistos, profundidad + 1);
        if (getNombre().empty()) name = p.getString("name");
        if (gameTypes.empty()) {
            for (const std::string& tipo : readJsonStringList(p, "type", {})) gameTypes.push_back(toLower(tipo));
            gameTypeMask = gameTypeFlags(gameTypes);
        }
        if (realPrice == -1) precioReal(p);
        if (virtualPrice == -1) precioVirtual(p);
        const std::string nombreNivel = s.getString("name");
        if (!getNombre().empty() && !nombreNivel.empty()) {
            if (!variationNames.empty()) variationNames += " ";
            variationNames += nombreNivel;
        }
    }

    // Every other file a table names lies within the same folder as its parents may.
    const auto confinado = [&](const std::string& clave, const std::string& que) {
        const std::string nombre = s.getString(clave);
        if (nombre.empty()) return nombre;
        const std::string ruta = carpeta + "\\" + nombre;
        if (!dentroDe(platform::absolutePath(ruta), std::filesystem::path(raizMesas_)))
            throw std::runtime_error("Table " + que + " file refused: " + ruta + " (outside the tables folder)");
        return ruta;
    };
    const std::string graficos = confinado("gfx_file", "graphics");
    if (gfxPath.empty()) gfxPath = graficos;

    const std::string fisica = confinado("physics_file", "physics");
    const std::string prefijoVariacion = s.getString("variationPrefix");
    const std::string prefijoLuces = s.getString("lmPrefix");
    const std::string lugarLuces = s.getString("gfx.lightmap.location");
    const std::string fabricante = s.getString("manufacturer");
    const std::string tamano = s.getString("tableSize");
    const double restitBanda = s.getDouble("cfRestitCushion", 0.0);
    const double restitBoca = s.getDouble("cfRestitPocketFace", 0.0);
    const double rotacion = s.getDouble("cfRotationMult", 0.0);
    const double friccion = s.getDouble("cfFrictionMult", 0.0);
    const double giroBanda = s.getDouble("cfSpinZCushion", 0.0);
    const double impulso = s.getDouble("cfCushionImpulseFrictionFactor", 0.0);
    const double alturaImpulso = s.getDouble("cfCushionHeightFactor", 0.0);
    const double friccionBanda = s.getDouble("cfFrictionCushionMult", 0.0);
    const double coeficienteTdf = s.getDouble("tdf", 0.0);

    for (auto [clave, curva] : {std::pair{"sound.cushion.low", &cushionSoundLow},
                                std::pair{"sound.cushion.high", &cushionSoundHigh}}) {
        const std::vector<double> valores = readJsonDoubleArray(s, clave, {});
        if (valores.size() >= 4) curva->assign(valores.begin(), valores.begin() + 4);
    }
    if (cushionSoundMultiplier == 1.0f) {
        cushionSoundMultiplier = static_cast<float>(s.getDouble("sound.cushion.multiplier", 1.0));
    }

    if (!fisica.empty()) physicsFile = fisica;
    if (!prefijoVariacion.empty()) variationPrefixes.push_back(prefijoVariacion + "_");
    if (!prefijoLuces.empty()) lightmapPrefix = prefijoLuces;
    if (!lugarLuces.empty()) lightmapLocation = lugarLuces;
    if (!fabricante.empty()) manufacturer = fabricante;
    if (!tamano.empty()) tableSize = tamano;
    if (!lightmapPrefix.empty()) lightmapPrefix = " " + lightmapPrefix;

    for (auto [valor, campo] : {std::pair{restitBanda, &cfRestitCushion}, std::pair{restitBoca, &cfRestitPocketFace},
                                std::pair{rotacion, &cfRotationMult}, std::pair{friccion, &cfFrictionMult},
                                std::pair{giroBanda, &cfSpinZCushion}, std::pair{impulso, &cfCushionImpulseFrictionFactor},
                                std::pair{alturaImpulso, &cfCushionHeightFactor},
                                std::pair{friccionBanda, &cfFrictionCushionMult}, std::pair{coeficienteTdf, &tdf}}) {
        if (valor != 0.0) *campo = valor;
    }
    return !physicsFile.empty();
}

void Mesa::calcularHash() const {
    if (!physicsLoaded_) {
        throw std::runtime_error("Table physics must be loaded in order to calculate the table hash.");
    }
    std::string d;
    auto elemento = [&](const ElementoFisicoMesa* e) {
        const bool propia = e->surface == &superficieBoca_ || e->surface == &superficieBanda_;
        d = valueDigest(d + e->digestTexto(!propia));
    };
    for (const auto* grupo : {&bandas(), &troneras(), &interioresTronera()}) {
        for (const Lista& lista : *grupo) {
            for (const ElementoFisicoMesa* e : lista) elemento(e);
        }
    }
    for (const Lista* lista : {&bocas(), &otros(), &bordesTapete(), &superioresBanda()}) {
        for (const ElementoFisicoMesa* e : *lista) elemento(e);
    }
    for (const ElementoFisicoMesa* e : elementosTapete()) d = valueDigest(d + e->digestTexto(false));

    auto valor = [&](double v, std::string_view sal) { d = valueDigest(d + valueDigestDouble(v) + std::string(sal)); };
    valor(alturaBanda(), embedded::tableDigestSaltHeight);
    valor(largo(), "");
    valor(ancho(), embedded::tableDigestSaltWidth);
    valor(cfRestitCushion, "");
    valor(cfRestitPocketFace, "");
    valor(cfRotationMult, "");
    valor(cfFrictionMult, embedded::tableDigestSaltFriction);
    valor(cfFrictionCushionMult, "");
    valor(cfSpinZCushion, "");
    valor(cfCushionImpulseFrictionFactor, "");
    valor(cfCushionHeightFactor, "");
    d = valueDigest(d + valueDigest(manufacturer));
    d = valueDigest(d + ElementoJuego::getHash());
    digest_ = valueDigest(std::string(embedded::tableDigestSaltFinal) + d);
}

bool Mesa::cargarFisica(double radio) {
    if (physicsLoaded_) return true;
    resetContactBasisCache();
    superficieTapete_ = nullptr;
    if (physicsFile.empty()) throw std::runtime_error("Error loading table physics file " + physicsFile);
    try {
        escenaFisica_.cargar(physicsFile, {});

        // The table's own jaw and cushion surfaces take the cloth's friction and rolling.
        if (tapete != nullptr) {
            const double s = tapete->slide, k = tapete->roll, c = tapete->cushionMultiplier;
            superficieBoca_.cfFriction = static_cast<float>(c * s * cfFrictionCushionMult * 0.9);
            superficieBanda_.cfFriction = static_cast<float>(c * s * cfFrictionCushionMult);
            superficieBoca_.cfRotation = superficieBoca_.cfRotation2 = static_cast<float>(cfRotationMult * k);
            superficieBanda_.cfRotation = superficieBanda_.cfRotation2 = static_cast<float>(cfRotationMult * k);
        }
        superficieBoca_.cfRestitution = static_cast<float>(cfRestitPocketFace);
        superficieBanda_.cfRestitution = static_cast<float>(cfRestitCushion);

        cargarObjetos();
        construirRejilla(radio);
        if (segmentosBorde_.empty()) ponerSegmentosBorde();
        physicsLoaded_ = true;
        digest_.clear();
        calcularHash();
    } catch (...) {
        liberarRejilla();
        throw;
    }
    return true;
}

void Mesa::cargarObjetos() {
    std::vector<bool> marcada;  // pockets whose descriptor this load has already recorded
    const EscenaFisica::Objeto* area = nullptr;
    for (EscenaFisica::Objeto& o : escenaFisica_.objetos()) {
        int n = 0;
        switch (rolDe(o.nombre, n)) {
            case Rol::Tronera:
                crecer(nuevasTroneras_, n);
                crecer(descriptores_, n);
                crecer(marcada, n);
                anadirElementos(nuevasTroneras_[static_cast<std::size_t>(n - 1)], o, n);
                if (!marcada[static_cast<std::size_t>(n - 1)]) {
                    descriptores_[static_cast<std::size_t>(n - 1)] = descriptorTronera(o);
                    marcada[static_cast<std::size_t>(n - 1)] = true;
                }
                break;
            case Rol::MarcaTronera:
                crecer(descriptores_, n);
                crecer(marcada, n);
                descriptores_[static_cast<std::size_t>(n - 1)] = descriptorTronera(o);
                marcada[static_cast<std::size_t>(n - 1)] = true;
                break;
            case Rol::InteriorTronera:
                crecer(nuevosInteriores_, n);
                anadirElementos(nuevosInteriores_[static_cast<std::size_t>(n - 1)], o, 0);
                break;
            case Rol::Banda:
                crecer(nuevasBandas_, n);
                if (o.malla.superficie != nullptr && !o.malla.superficie->sounds.empty() &&
                    !o.malla.superficie->sounds.front().empty() &&
                    (superficieBanda_.sounds.empty() || superficieBanda_.sounds.front().empty())) {
                    superficieBanda_.sounds = o.malla.superficie->sounds;
                }
                o.malla.superficie = &superficieBanda_;
                anadirElementos(nuevasBandas_[static_cast<std::size_t>(n - 1)], o, n);
                break;
            case Rol::Tapete: {
                TipoSuperficie* tela = escenaFisica_.superficie("TAPETE_SURFACE");
                if (tela == nullptr) {
                    auto copia = o.malla.superficie != nullptr ? std::make_unique<TipoSuperficie>(*o.malla.superficie)
                                                               : std::make_unique<TipoSuperficie>();
                    tela = escenaFisica_.registrarSuperficie("TAPETE_SURFACE", std::move(copia));
                }
                const double deslizar = tapete ? tapete->slide : 0.0, rodar = tapete ? tapete->roll : 0.0,
                             rodar2 = tapete ? tapete->roll2 : 0.0;
                tela->cfFriction = static_cast<float>(deslizar * cfFrictionMult);
                tela->cfRotation = static_cast<float>(rodar * cfRotationMult);
                tela->cfRotation2 = static_cast<float>(rodar2 * cfRotationMult);
                tela->cfRestitution = 0.55f;
                tela->rollingAccuracy = static_cast<float>(tapete ? tapete->rollingAccuracy : 0.0);
                o.malla.superficie = tela;
                anadirElementos(nuevoTapete_, o, 0);
                superficieTapete_ = tela;
                break;
            }
            case Rol::BordeMesa:
                for (const auto& arista : o.malla.aristas) {
                    segmentosBorde_.push_back({o.verticeMundo(static_cast<std::size_t>(arista[1])),
                                               o.verticeMundo(static_cast<std::size_t>(arista[0]))});
                }
                break;
            case Rol::AreaJuego:
                area = &o;
                break;
            case Rol::Boca:
                o.malla.superficie = &superficieBoca_;
                anadirElementos(nuevasBocas_, o, 0);
                break;
            case Rol::SuperiorBanda:
                anadirElementos(nuevosSuperioresBanda_, o, 0);
                break;
            case Rol::BordeTapete:
                anadirElementos(nuevosBordesTapete_, o, 0);
                break;
            case Rol::Otro:
                anadirElementos(nuevosOtros_, o, 0);
                break;
        }
    }
    bolasEnTronera.assign(nuevosInteriores_.size(), 0);
    if (area == nullptr) throw std::runtime_error("Error, playing area not found " + getNombre());
    medirMesa(*area);

    double alto = 0.0;
    for (const auto& banda : nuevasBandas_) {
        for (const ElementoFisicoMesa& e : banda) alto = std::max({alto, e.plane.p0.z, e.plane.p1.z, e.plane.p2.z});
    }
    if (gameTypeMask & kPoolBritish) alto = 0.0265;
    if (gameTypeMask & kSnooker) alto = 0.029;
    if (gameTypeMask & kPool) alto = 0.036;
    if (gameTypeMask & kPoolChinese) alto = 0.03156;
    alturaBanda_ = alto;
}

void Mesa::medirMesa(const EscenaFisica::Objeto& area) {
    const Malla3D& m = area.malla;
    const Matrix4f& t = area.matriz;
    const float yMax = t[5] * m.maximoY()[1] + t[13], yMin = t[5] * m.minimoY()[1] + t[13];
    const float xMax = t[0] * m.maximoX()[0] + t[12], xMin = t[0] * m.minimoX()[0] + t[12];
    largo_ = yMax - yMin;
    ancho_ = xMax - xMin;
}

void Mesa::ponerSegmentosBorde() {
    const float w = static_cast<float>(ancho_) / 2, l = static_cast<float>(largo_) / 2,
                h = static_cast<float>(alturaBanda_), h2 = h + 0.003f;
    auto punto = [](float x, float y, float z) { return Vector3d(x, y, z); };
    segmentosBorde_ = {
        {punto(-w, -l, h), punto(-w, l, h)},
        {punto(-w - 0.05f, -l, h2), punto(-w - 0.05f, l, h2)},
        {punto(w, -l, h), punto(w, l, h)},
        {punto(w + 0.05f, -l, h2), punto(w + 0.05f, l, h2)},
        {punto(-w, -l, h), punto(w, -l, h)},
        {punto(-w, -l - 0.05f, h2), punto(w, -l - 0.05f, h2)},
        {punto(-w, l, h), punto(w, l, h)},
        {punto(-w, l + 0.05f, h2), punto(w, l + 0.05f, h2)},
    };
}

void Mesa::liberarRejilla() {
    vaciarGeometria();
    physicsLoaded_ = false;
    // The cloth surface lives in the scene being released.
    superficieTapete_ = nullptr;
    escenaFisica_.liberar();
}

void Mesa::anadirElementos(std::vector<ElementoFisicoMesa>& lista, const EscenaFisica::Objeto& objeto, std::int32_t id) {
    const auto& vertices = objeto.malla.vertices();
    for (const GmtObj::Cara& cara : objeto.malla.caras) {
        const Vector3d a = transformar(objeto.matriz, vertices[static_cast<std::size_t>(cara.vertices[0])]);
        const Vector3d b = transformar(objeto.matriz, vertices[static_cast<std::size_t>(cara.vertices[1])]);
        const Vector3d c = transformar(objeto.matriz, vertices[static_cast<std::size_t>(cara.vertices[2])]);
        ElementoFisicoMesa e = crearElemento(a, b, c, objeto.malla.superficie, id);
        const Vector3d& n = e.plane.normal;
        if (!(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z))) continue;  // no plane: no contact
        lista.push_back(std::move(e));
    }
}

GeometriaMesa::DescriptorTronera Mesa::descriptorTronera(const EscenaFisica::Objeto& objeto) {
    DescriptorTronera d;
    if (!objeto.malla.caras.empty()) {
        const auto& n = objeto.malla.caras.front().normales[0];
        const Matrix4f& m = objeto.matriz;
        d.direccion = Vector3d(m[0] * n[0] + m[4] * n[1] + m[8] * n[2], m[1] * n[0] + m[5] * n[1] + m[9] * n[2],
                               m[2] * n[0] + m[6] * n[1] + m[10] * n[2])
                          .normalized();
    }
    d.centro = objeto.centro();
    d.diametro = diametroAbertura(objeto);
    return d;
}

double Mesa::diametroAbertura(const EscenaFisica::Objeto& objeto) {
    std::map<float, std::vector<Vector3d>> alturas;
    for (std::size_t i = 0; i < objeto.malla.vertices().size(); ++i) {
        const Vector3d v = objeto.verticeMundo(i);
        const float clave = std::trunc(static_cast<float>(v.z) * 10000.0f) / 10000.0f;
        alturas[clave].push_back(v);
    }
    double mayor = 0.0;
    for (const auto& [altura, grupo] : alturas) {
        for (std::size_t i = 0; i < grupo.size(); ++i) {
            for (std::size_t j = i + 1; j < grupo.size(); ++j) {
                const double dx = grupo[i].x - grupo[j].x, dy = grupo[i].y - grupo[j].y;
                mayor = std::max(mayor, dx * dx + dy * dy);
            }
        }
    }
    return std::sqrt(mayor);
}
