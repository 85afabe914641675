#include "foundation/ElementoJuego.h"

#include <boost/property_tree/exceptions.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "foundation/ElementFile.h"
#include "foundation/EmbeddedConstants.h"
#include "foundation/FileHelpers.h"
#include "foundation/GameTypes.h"
#include "foundation/LanguageFiles.h"
#include "foundation/PropertyTreeHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"

namespace {

bool hasTopLevelKey(const JsonStore& document, const std::string& key) {
    std::vector<std::pair<std::string, std::string>> entries;
    document.getTopLevelEntries(entries);
    return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == key; });
}

// The JSON text of a required top-level node; the document's missing-node error without it.
std::string requiredNodeText(const JsonStore& document, const std::string& key) {
    if (!hasTopLevelKey(document, key)) {
        throw boost::property_tree::ptree_bad_path("No such node", boost::property_tree::ptree::path_type(key));
    }
    return propertyTreeToText(document.getChild(key));
}

}  // namespace

ElementoJuego::ElementoJuego() = default;

ElementoJuego::ElementoJuego(const std::string& nombre, const std::vector<std::string>& tiposJuego)
    : name(nombre), gameTypes(tiposJuego), gameTypeMask(gameTypeFlags(tiposJuego)) {}

ElementoJuego::ElementoJuego(const ElementoJuego& otro) = default;

ElementoJuego& ElementoJuego::operator=(const ElementoJuego& otro) = default;

ElementoJuego::~ElementoJuego() = default;

bool ElementoJuego::esValido() const { return true; }

std::string ElementoJuego::getNombre() const { return name; }

std::string ElementoJuego::getEspecialidad() const { return speciality; }

std::string ElementoJuego::getIdentificador() const { return getNombre(); }

std::string ElementoJuego::getHash() const {
    const std::string_view constante = embedded::elementDigestConstant;
    std::string texto = name;
    texto += constante;
    for (const std::string& tipo : gameTypes) texto += tipo;
    texto += constante.substr(2, 5);
    texto += version;
    return md5Hex(texto);
}

double ElementoJuego::getLongitud() const { return 0.0; }

std::string ElementoJuego::getRutaPreview() const { return previewPath; }

std::string ElementoJuego::getFabricante() const { return std::string(); }

std::string ElementoJuego::getParametrosJson() const { return "{}"; }

void ElementoJuego::cargar(const std::wstring& ruta, Textos textos) {
    const std::string rutaTexto = wideToUtf8(ruta);
    // Built aside and taken over whole, so that a failure leaves this element as it was.
    ElementoJuego leido;
    readElementFile(ruta, leido.properties);
    const JsonStore& p = leido.properties;

    leido.name = p.getString("name");
    leido.aliases = readJsonArrayToVector(p, "alias", std::vector<std::string>());
    for (auto [clave, destino] : {std::pair{"description", &leido.description}, std::pair{"specs", &leido.specs}}) {
        if (textos == Textos::obligatorios || hasTopLevelKey(p, clave)) *destino = requiredNodeText(p, clave);
    }
    leido.speciality = p.getString("speciality");
    leido.dev = p.getBool("dev", false);
    leido.rebuyable = p.getBool("rebuyable", false);
    leido.onlineOnly = p.getBool("onlineOnly", false);
    leido.packs = readJsonArrayToVector(p, "packs", std::vector<std::string>());
    leido.precioReal(p);
    leido.precioVirtual(p);
    leido.version = p.getString("version");
    const std::string preview = p.getString("preview");
    if (!preview.empty()) leido.previewPath = getFolderOfPath(rutaTexto) + "\\" + preview;

    if (leido.name.size() > maxNombre) throw std::runtime_error("Unsupported name for element " + rutaTexto);
    leido.gameTypes = readJsonArrayToVector(p, "type", std::vector<std::string>());
    for (std::string& tipo : leido.gameTypes) {
        tipo = toLower(tipo);
        if (tipo.size() > maxTipoJuego) throw std::runtime_error("Unsupported game type for element " + rutaTexto);
    }
    leido.gameTypeMask = gameTypeFlags(leido.gameTypes);
    if (leido.version.size() > maxVersion) throw std::runtime_error("Unsupported version for element " + rutaTexto);

    ElementoJuego::operator=(leido);
}

void ElementoJuego::precioReal(const JsonStore& documento) { realPrice = documento.getInt("price.real", false, -1); }

void ElementoJuego::precioVirtual(const JsonStore& documento) {
    virtualPrice = documento.getInt("price.virtual", false, -1);
}

std::string ElementoJuego::textoTraducido() const {
    if (description.empty()) return std::string();
    JsonStore textos;
    if (!textos.loadFromText(description, std::wstring())) return description;
    for (const std::string& idioma : {currentLanguage, std::string("en")}) {
        if (hasTopLevelKey(textos, idioma)) return textos.getString(idioma);
    }
    return description;
}

bool ElementoJuego::admiteTipoJuego(const std::string& tipo) const {
    return tipo.empty() || std::find(gameTypes.begin(), gameTypes.end(), tipo) != gameTypes.end();
}

bool ElementoJuego::perteneceAPack(const std::string& pack) const {
    return pack.empty() || std::find(packs.begin(), packs.end(), pack) != packs.end();
}
