#include "physics/Tapete.h"

#include "foundation/ByteVector.h"
#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/JsonStore.h"
#include "foundation/PropertyTreeHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "physics/CurvaFriccion.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

const char* const kCarpetaTexturas = "..\\data\\common\\textures";

std::unique_ptr<Spline> copiaCurva(const std::unique_ptr<Spline>& curva) {
    return curva ? std::make_unique<Spline>(*curva) : nullptr;
}

// The digest of a curve: of the double digests of every piece's five numbers.
std::string digestCurva(const Spline* curva) {
    std::string texto;
    if (curva)
        for (const Spline::Segmento& s : curva->getSegmentos())
            for (double v : {s.x0, s.a, s.b, s.c, s.d}) texto += valueDigestDouble(v);
    return valueDigest(texto);
}

// A number of the cloth file that must be finite when present.
double numeroFinito(const JsonStore& doc, const std::string& clave, double porDefecto, const std::string& origen) {
    const double v = doc.getDouble(clave, porDefecto);
    if (!std::isfinite(v)) throw std::runtime_error("Not valid value of " + clave + " in " + origen);
    return v;
}

// A file name given by content, taken inside the cloth's folder: no absolute paths and no
// steps up out of it.
bool nombreDentroDeCarpeta(const std::string& nombre) {
    if (nombre.empty() || nombre[0] == '/' || nombre[0] == '\\' || nombre.find(':') != std::string::npos)
        return false;
    std::string parte;
    for (char c : nombre + "/") {
        if (c == '/' || c == '\\') {
            if (parte == "..") return false;
            parte.clear();
        } else {
            parte += c;
        }
    }
    return true;
}

// The decimal integer of a colour entry's price; -1 when missing or unreadable.
std::int32_t leerPrecio(const boost::property_tree::ptree& entrada, const char* clave) {
    const std::string texto = entrada.get<std::string>(clave, std::string());
    int v = -1;
    if (texto.empty() || std::sscanf(texto.c_str(), "%d", &v) != 1) return -1;
    return v;
}

// The red, green and blue of a colour entry's "rgbi": at least three finite numbers in [0, 1].
bool leerComponentes(const boost::property_tree::ptree& entrada, float rgb[3]) {
    const auto rgbi = entrada.get_child_optional("rgbi");
    if (!rgbi || rgbi->size() < 3) return false;
    auto it = rgbi->begin();
    for (int i = 0; i < 3; ++i, ++it) {
        const std::string texto = it->second.data();
        char* fin = nullptr;
        const float v = std::strtof(texto.c_str(), &fin);
        if (texto.empty() || fin == texto.c_str() || !std::isfinite(v) || v < 0.0f || v > 1.0f) return false;
        rgb[i] = v;
    }
    return true;
}

}  // namespace

Tapete::Tapete(const std::wstring& ruta) { ElementoJuego::cargar(ruta); }

Tapete::Tapete(const Tapete& otro) : ElementoJuego(otro) { copiarDe(otro); }

Tapete& Tapete::operator=(const Tapete& otro) {
    if (this != &otro) {
        ElementoJuego::operator=(otro);
        copiarDe(otro);
    }
    return *this;
}

Tapete::~Tapete() = default;

void Tapete::copiarDe(const Tapete& o) {
    textureAngle = o.textureAngle;
    maker = o.maker;
    useLevel = o.useLevel;
    slideCurve = copiaCurva(o.slideCurve);
    rollCurve = copiaCurva(o.rollCurve);
    rollCurve2 = copiaCurva(o.rollCurve2);
    slide = o.slide;
    roll = o.roll;
    roll2 = o.roll2;
    cushionMultiplier = o.cushionMultiplier;
    rollingAccuracy = o.rollingAccuracy;
    colours = o.colours;
    currentColour = o.currentColour;
    textureScale = o.textureScale;
    noisePower = o.noisePower;
    noiseProportion = o.noiseProportion;
    noiseAttenuationLinear = o.noiseAttenuationLinear;
    noiseAttenuationDist = o.noiseAttenuationDist;
    dirtMap = o.dirtMap;
    textureMap = o.textureMap;
    bumpMap = o.bumpMap;
}

bool Tapete::cargar() {
    const std::string origen = wideToUtf8(properties.getFilePath());
    const auto flotante = [&](const std::string& clave, float porDefecto) {
        return static_cast<float>(numeroFinito(properties, clave, porDefecto, origen));
    };

    maker = properties.getString("maker");
    cargarFriccion();
    rollingAccuracy = numeroFinito(properties, "rollingAccuracy", 0.3, origen);
    textureScale = std::max(flotante("texture.scale", 0.0001f), 0.0001f);
    textureAngle = flotante("texture.angle", 0.0f);
    const std::string tex = properties.getString("texture.maps.tex");
    const std::string dirt = properties.getString("texture.maps.dirt");
    const std::string bump = properties.getString("texture.maps.bump");
    noisePower = flotante("noise.power", 0.0f);
    noiseProportion = flotante("noise.proportion", 0.0f);
    noiseAttenuationDist = flotante("noise.attenuationDist", 0.0f);
    noiseAttenuationLinear = flotante("noise.attenuationLinear", 0.0f);

    // A named map is looked for beside the cloth file and among the common textures (with
    // their subfolders), then as an enciphered twin; else the common default is used.
    const std::vector<std::wstring> carpetas{getFolderOfPathW(properties.getFilePath()), utf8ToWide(kCarpetaTexturas)};
    const auto resolver = [&](const std::string& nombre, const char* porDefecto) {
        if (!nombre.empty()) {
            std::wstring ruta = findFileInFolderTree(utf8ToWide(nombre), carpetas);
            if (ruta.empty()) ruta = findFileInFolderTree(utf8ToWide(nombre + "x"), carpetas);
            if (!ruta.empty()) return wideToUtf8(ruta);
        }
        return std::string(kCarpetaTexturas) + "\\" + porDefecto;
    };
    dirtMap = resolver(dirt, "suciedad_tapete.png");
    textureMap = resolver(tex, "textura_tapete.png");
    bumpMap = resolver(bump, "textura_tapete_b.png");

    cargarColores();
    return true;
}

std::string Tapete::mapaTejidoEnRelieve() const {
    const std::string carpeta = std::string(kCarpetaTexturas) + "\\";
    if (textureMap != carpeta + "textura_tapete.png" || bumpMap != carpeta + "textura_tapete_b.png") return {};
    const std::string ruta = carpeta + "textura_tapete_rt.png";
    return fileExists(ruta) ? ruta : std::string();
}

void Tapete::cargarFriccion(const JsonStore* documento) {
    const JsonStore& doc = documento ? *documento : properties;
    const std::string origen = wideToUtf8(doc.getFilePath());
    const double multiplicador = numeroFinito(doc, "friction.cushionMultiplier", 1.0, origen);
    auto deslizamiento = leerCurvaFriccion(doc.getChild("friction.slide.dynamic"), "friction.slide.dynamic", origen);
    auto rodadura = leerCurvaFriccion(doc.getChild("friction.roll.dynamic"), "friction.roll.dynamic", origen);
    auto rodadura2 = leerCurvaFriccion(doc.getChild("friction.roll.dynamic2"), "friction.roll.dynamic2", origen);
    if (!deslizamiento) throw std::runtime_error("Cf of dynamic sliding friction not found");
    if (!rodadura) throw std::runtime_error("Cf of dynamic rolling friction not found");
    // Without a curve of its own the second roll is the first one (also when the friction is
    // read again from another document).
    if (!rodadura2) rodadura2 = std::make_unique<Spline>(*rodadura);
    cushionMultiplier = multiplicador;
    slideCurve = std::move(deslizamiento);
    rollCurve = std::move(rodadura);
    rollCurve2 = std::move(rodadura2);
}

void Tapete::aplicarUso() {
    const double x = useLevel * 0.01;
    slide = slideCurve ? slideCurve->evaluar(x) : 0.0;
    roll = rollCurve ? rollCurve->evaluar(x) : 0.0;
    roll2 = rollCurve2 ? rollCurve2->evaluar(x) : 0.0;
}

void Tapete::cargarColores() {
    const std::vector<std::string> disponibles = readJsonArrayToVector(properties, "colours.available", std::vector<std::string>{});
    const std::vector<std::string> incluidos = readJsonArrayToVector(properties, "colours.included", std::vector<std::string>{});
    const std::string archivo = properties.getString("colours.file");
    const std::string ruta = getFolderOfPath(wideToUtf8(properties.getFilePath())) + "/" + archivo;

    // The enciphered twin first, deciphered in memory; else the plain file.
    JsonStore doc;
    std::string fallo;
    if (!nombreDentroDeCarpeta(archivo)) {
        throw std::runtime_error("Error loading " + ruta);
    } else if (fileExists(ruta + "x")) {
        fallo = "Error parsing " + ruta + "x";
        ByteVector bytes;
        const std::wstring gemelo = utf8ToWide(ruta + "x");
        if (readDataFileBytes(gemelo, bytes) < 0 ||
            !doc.loadFromText(std::string(bytes.begin(), bytes.end()), gemelo))
            throw std::runtime_error(fallo);
    } else {
        fallo = "Error loading " + ruta;
        if (!doc.loadFile(utf8ToWide(ruta))) throw std::runtime_error(fallo);
    }

    const std::string marca = doc.getString("brand");
    const boost::property_tree::ptree entradas = doc.getChild("colours");
    std::vector<ColorTapete> leidos;
    for (const std::string& nombre : disponibles) {
        const boost::property_tree::ptree* entrada = nullptr;
        for (const auto& [clave, e] : entradas) {
            (void)clave;
            if (e.get<std::string>("name", std::string()) == nombre) {
                entrada = &e;
                break;
            }
        }
        if (!entrada) throw std::runtime_error("Color " + nombre + " not found.");
        float rgb[3];
        // Components that are missing, not numbers or outside [0, 1] make the file broken.
        if (!leerComponentes(*entrada, rgb)) throw std::runtime_error(fallo);
        ColorTapete color(nombre, marca, rgb[0], rgb[1], rgb[2]);
        color.realPrice = leerPrecio(*entrada, "price.real");
        color.virtualPrice = leerPrecio(*entrada, "price.virtual");
        leidos.push_back(std::move(color));
    }
    if (leidos.empty()) throw std::runtime_error("No colours for cloth " + getIdentificador());
    for (ColorTapete& color : leidos)
        if (std::find(incluidos.begin(), incluidos.end(), color.getNombre()) != incluidos.end()) color.included = true;
    colours = std::move(leidos);
}

bool Tapete::buscarColor(const std::string& nombre) {
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (colours[i].getNombre() == nombre) {
            currentColour = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

const ColorTapete* Tapete::colorActual() const {
    if (currentColour < 0 || static_cast<std::size_t>(currentColour) >= colours.size()) return nullptr;
    return &colours[static_cast<std::size_t>(currentColour)];
}

std::string Tapete::getIdentificador() const { return maker + " " + getNombre(); }

std::string Tapete::getFabricante() const { return maker; }

std::string Tapete::getHash() const {
    std::string texto = valueDigestFloat(textureAngle);
    texto += digestCurva(slideCurve.get());
    texto += digestCurva(rollCurve.get());
    texto += digestCurva(rollCurve2.get());
    texto += valueDigestDouble(cushionMultiplier);
    texto += valueDigestDouble(rollingAccuracy);
    texto += ElementoJuego::getHash();
    return valueDigest(texto);
}

std::string Tapete::getParametrosJson() const {
    const auto formato = [](double v) {
        char texto[64];
        std::snprintf(texto, sizeof texto, "%.4f", v);
        return std::string(texto);
    };
    boost::property_tree::ptree arbol;
    arbol.put("friction", formato(slideCurve ? slideCurve->evaluar(0.1) : 0.0));
    arbol.put("rotation", formato(rollCurve ? rollCurve->evaluar(0.1) : 0.0));
    arbol.put("rollingAccuracy", formato(rollingAccuracy));
    std::ostringstream texto;
    boost::property_tree::write_json(texto, arbol, true);
    return texto.str();
}
