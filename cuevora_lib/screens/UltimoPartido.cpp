#include "screens/UltimoPartido.h"

#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/CarpetasUsuario.h"
#include "content/CatalogosContenido.h"
#include "foundation/CatalogoElementos.h"
#include "foundation/JsonStore.h"
#include "physics/CueBall.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "players/Jugador.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/ReglasBillar.h"

namespace pt = boost::property_tree;

namespace {

std::string identificador(const ElementoJuego* elemento) { return elemento ? elemento->getIdentificador() : std::string(); }

std::string textoEntero(std::int32_t valor) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%d", valor);
    return texto;
}

float floatDeBits(std::int32_t bits) {
    float valor;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

std::int32_t bitsDeFloat(float valor) {
    std::int32_t bits;
    std::memcpy(&bits, &valor, sizeof bits);
    return bits;
}

}  // namespace

std::string textoOpcion(const OpcionReglaBillar& opcion, std::int32_t valor) {
    switch (opcion.dataType) {
        case TipoDataOpcionReglaBillar::BOOL:
            return (valor & 0xFF) ? "true" : "false";
        case TipoDataOpcionReglaBillar::INT:
            return textoEntero(valor);
        default: {
            char texto[32];
            std::snprintf(texto, sizeof texto, "%.9g", static_cast<double>(floatDeBits(valor)));
            return texto;
        }
    }
}

std::optional<std::int32_t> valorOpcion(const OpcionReglaBillar& opcion, const std::string& texto) {
    switch (opcion.dataType) {
        case TipoDataOpcionReglaBillar::BOOL:
            if (texto == "true" || texto == "1") return 1;
            if (texto == "false" || texto == "0") return 0;
            return std::nullopt;
        case TipoDataOpcionReglaBillar::INT: {
            std::int32_t valor = 0;
            const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
            if (error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
            return valor;
        }
        default: {
            if (texto.empty()) return std::nullopt;
            char* fin = nullptr;
            const float valor = std::strtof(texto.c_str(), &fin);
            if (fin != texto.c_str() + texto.size()) return std::nullopt;
            return bitsDeFloat(valor);
        }
    }
}

namespace {

template <class T>
T* buscar(const std::string& nombre, ListaCatalogo<T>& lista) {
    T* elemento = nullptr;
    buscarElementoPorNombre(nombre, lista, elemento);
    return elemento;
}

void escribir(JsonStore& doc, const LocalMatchSetup& s) {
    // 1. One entry per side that has a player.
    for (int lado = 0; lado < 2; ++lado) {
        if (!s.players[lado]) continue;
        pt::ptree entrada;
        entrada.put("id", s.players[lado]->getIdentificador());
        entrada.put("ai", s.ai[lado] ? "1" : "0");
        doc.pushBackChild("players", entrada);
    }
    // 2-3. The rule set and its options.
    doc.putString("game.rules.name", identificador(s.rules.ruleSet));
    doc.putInt("game.rules.handicap", s.rules.rulesHandicap);
    bool opcionesEscritas = false;
    if (s.rules.ruleSet) {
        const std::vector<OpcionReglaBillar> opciones = s.rules.ruleSet->getDescriptoresOpciones();
        for (std::size_t j = 0; j < opciones.size() && j < s.rules.optionValues.size(); ++j) {
            doc.putString("game.rules.opts." + opciones[j].name, textoOpcion(opciones[j], s.rules.optionValues[j]));
            opcionesEscritas = true;
        }
    }
    // Without any option the node is still written, so that reading goes on past it.
    if (!opcionesEscritas) doc.putString("game.rules.opts", "");
    // 4.
    doc.putInt("game.startBreakPolicy", s.rules.startBreakPolicy);
    doc.putInt("game.breakPolicy", s.rules.breakPolicy);
    doc.putInt("game.games", s.rules.games);
    doc.putInt("game.sets", s.rules.sets);
    doc.putInt("game.handicap", s.rules.handicap);
    doc.putBool("game.timer.enabled", s.rules.timer.enabled);
    doc.putInt("game.timer.seconds", s.rules.timer.seconds);
    doc.putInt("game.timer.extensions", s.rules.timer.extensions);
    doc.putInt("game.timer.secondsExt", s.rules.timer.secondsExt);
    doc.putBool("game.timer.saveExt", s.rules.timer.saveExt);
    // 5.
    doc.putString("table.name", identificador(s.table.table));
    doc.putString("table.cloth.name", identificador(s.table.cloth));
    doc.putString("table.cloth.color", s.table.clothColour);
    doc.putDouble("table.cloth.use", s.table.clothUse);
    doc.putString("ballset.name", identificador(s.ballset.ballSet));
    doc.putString("ballset.cueball", identificador(s.ballset.cueBall));
    doc.putDouble("ballset.dirtiness", s.ballset.dirtiness);
    doc.putString("location.name", identificador(s.venue));
    doc.putString("location.slot", "0");
}

void leer(const JsonStore& doc, LocalMatchSetup& s, CatalogosContenido& cat) {
    const pt::ptree raiz = doc.getChild("");
    // 2. The players; without the list (a text in its place counts as none) reading stops.
    const auto jugadores = raiz.get_child_optional("players");
    if (!jugadores || !jugadores->data().empty()) return;
    int lado = 0;
    for (const auto& [clave, entrada] : *jugadores) {
        (void)clave;
        if (lado >= 2) break;
        const auto id = entrada.get_optional<std::string>("id");
        if (!id) return;
        s.players[lado] = buscar(*id, cat.jugadores);
        s.ai[lado] = std::atoi(entrada.get<std::string>("ai", "").c_str()) != 0;
        ++lado;
    }
    // 3.
    s.rules.ruleSet = buscar(doc.getString("game.rules.name"), cat.reglas);
    s.rules.breakPolicy = doc.getInt("game.breakPolicy", false, 0);
    s.rules.startBreakPolicy = doc.getInt("game.startBreakPolicy", false, 0);
    s.rules.games = doc.getInt("game.games", false, 0);
    s.rules.sets = doc.getInt("game.sets", false, 0);
    s.rules.handicap = doc.getInt("game.handicap", false, 0);
    s.rules.rulesHandicap = doc.getInt("game.rules.handicap", false, 0);
    // 4. One value per option descriptor, the default where the file has none that reads.
    if (s.rules.ruleSet) {
        const auto opts = raiz.get_child_optional("game.rules.opts");
        if (!opts) return;
        s.rules.optionValues.clear();
        for (const OpcionReglaBillar& opcion : s.rules.ruleSet->getDescriptoresOpciones()) {
            std::optional<std::int32_t> valor;
            if (const auto texto = opts->get_optional<std::string>(pt::ptree::path_type(opcion.name, '\0')))
                valor = valorOpcion(opcion, *texto);
            s.rules.optionValues.push_back(valor.value_or(opcion.defaultValue));
        }
    }
    // 5.
    s.rules.timer.enabled = doc.getBool("game.timer.enabled", false);
    s.rules.timer.seconds = doc.getInt("game.timer.seconds", false, 0);
    s.rules.timer.extensions = doc.getInt("game.timer.extensions", false, 0);
    s.rules.timer.secondsExt = doc.getInt("game.timer.secondsExt", false, 0);
    s.rules.timer.saveExt = doc.getBool("game.timer.saveExt", false);
    // 6.
    s.table.table = buscar(doc.getString("table.name"), cat.mesas);
    s.table.cloth = buscar(doc.getString("table.cloth.name"), cat.tapetes);
    s.table.clothColour = doc.getString("table.cloth.color");
    s.table.clothUse = static_cast<float>(doc.getDouble("table.cloth.use", 0.0));
    // 7. A ball set without a cue-ball choice always plays its own.
    s.ballset.ballSet = buscar(doc.getString("ballset.name"), cat.juegosBolas);
    s.ballset.cueBall = buscar(doc.getString("ballset.cueball"), cat.juegosBolaBlanca);
    if (s.ballset.ballSet && (!s.ballset.cueBall || !s.ballset.ballSet->acceptCueBall))
        s.ballset.cueBall = &s.ballset.ballSet->ownCueBall;
    // 8.
    s.ballset.dirtiness = static_cast<float>(doc.getDouble("ballset.dirtiness", 0.0));
    s.venue = buscar(doc.getString("location.name"), cat.escenarios);
}

}  // namespace

std::wstring rutaUltimoPartido() { return (carpetasUsuario.settings / "lastMatch.json").wstring(); }

std::string textoUltimoPartido(const LocalMatchSetup& setup) {
    JsonStore doc;
    escribir(doc, setup);
    return doc.toJsonText();
}

void guardarUltimoPartido(const LocalMatchSetup& setup, const std::wstring& ruta) {
    try {
        JsonStore doc;
        escribir(doc, setup);
        doc.save(ruta);
    } catch (const std::exception&) {
        // Writing never fails visibly: the next set-up starts from the defaults.
    }
}

void leerUltimoPartido(LocalMatchSetup& setup, const std::wstring& ruta, CatalogosContenido& catalogos) {
    try {
        JsonStore doc;
        if (!doc.loadFile(ruta)) return;
        leer(doc, setup, catalogos);
    } catch (...) {
        // A file the store reads but whose shape is wrong keeps what was read so far.
    }
}
