#include "content/Escenario.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "foundation/ElementFile.h"
#include "foundation/EmbeddedConstants.h"
#include "foundation/FileHelpers.h"
#include "foundation/JsonStore.h"
#include "foundation/PropertyTreeHelpers.h"
#include "foundation/TextUtils.h"
#include "foundation/ValueDigest.h"
#include "match/EscenarioElemento.h"
#include "physics/Mesa.h"
#include "platform/Paths.h"
#include "rules/AIPlayer.h"

namespace pt = boost::property_tree;

namespace {

// The numbers of a node's children as floats, at least `minimo` of them (missing ones 0).
// Throws the conversion error of a child that is not a number.
std::vector<float> leerFloats(const pt::ptree& nodo, std::size_t minimo) {
    std::vector<float> valores;
    for (const auto& [clave, hijo] : nodo) valores.push_back(hijo.get_value<float>());
    if (valores.size() < minimo) valores.resize(minimo, 0.0f);
    return valores;
}

// The array at `ruta` as floats with `minimo` values at least; `porDefecto` when the member is
// absent or an element is not a number.
std::vector<float> leerFloatsODefecto(const pt::ptree& nodo, const std::string& ruta, std::size_t minimo,
                                      std::vector<float> porDefecto) {
    try {
        return leerFloats(nodo.get_child(ruta), minimo);
    } catch (const pt::ptree_error&) {
        return porDefecto;
    }
}

// The conversion error of the property tree for a value of type T.
template <class T>
pt::ptree_bad_data errorConversion(const std::string& dato) {
    return pt::ptree_bad_data(std::string("conversion of data to type \"") + typeid(T).name() + "\" failed", dato);
}

// The sponsor numbers: integers 0 to 65535, in file order.
std::vector<std::uint16_t> leerPatrocinadores(const pt::ptree& raiz) {
    std::vector<std::uint16_t> numeros;
    const auto lista = raiz.get_child_optional("sponsors");
    if (!lista) return numeros;
    for (const auto& [clave, hijo] : *lista) {
        const long long n = hijo.get_value<long long>();
        if (n < 0 || n > std::numeric_limits<std::uint16_t>::max()) throw errorConversion<std::uint16_t>(hijo.data());
        numeros.push_back(static_cast<std::uint16_t>(n));
    }
    return numeros;
}

// The shader parameter types of the venue files.
const std::map<std::string, int>& tiposParametro() {
    static const std::map<std::string, int> tipos{{"float", ShaderParam::kFloat},
                                                  {"int", ShaderParam::kInt},
                                                  {"vec2", ShaderParam::kVec2},
                                                  {"vec3", ShaderParam::kVec3},
                                                  {"vec4", ShaderParam::kVec4}};
    return tipos;
}

// Appends the shader parameters of `lista` to `destino` until one does not read.
void leerListaParametros(const pt::ptree& lista, std::vector<ShaderParam>& destino) {
    try {
        for (const auto& [clave, hijo] : lista) destino.push_back(leerParametrosShader(hijo));
    } catch (const std::exception&) {
        // The parameters read so far stay; the rest of the list is dropped.
    }
}

// The include name as a path inside the data folder, "/"-separated and lower-cased for the
// visited set; throws for an absolute name or one that leaves the folder.
std::string normalizarInclude(const std::string& nombre) {
    const bool absoluto = nombre.front() == '/' || nombre.front() == '\\' || nombre.find(':') != std::string::npos;
    std::vector<std::string> partes;
    std::string parte;
    bool fuera = absoluto;
    auto cerrarParte = [&] {
        if (parte == "..") {
            if (partes.empty()) fuera = true;
            else partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        parte.clear();
    };
    for (char c : nombre) {
        if (c == '/' || c == '\\') cerrarParte();
        else parte += c;
    }
    cerrarParte();
    if (fuera || partes.empty())
        throw std::runtime_error("Venue profile include outside the data folder: " + nombre);
    std::string ruta;
    for (const std::string& p : partes) ruta += (ruta.empty() ? "" : "/") + p;
    return toLower(ruta);
}

// Nodes of a tree, its root included.
std::size_t contarNodos(const pt::ptree& arbol) {
    std::size_t nodos = 1;
    for (const auto& [clave, hijo] : arbol) nodos += contarNodos(hijo);
    return nodos;
}

// What one merge has seen: every included file read so far, by its name in the data folder (a
// file is read and deciphered once, however often it is included), the chain of files being
// read around the current entry (the cycle check), and the nodes of included files processed,
// which grow at every include of a file and bound the whole merge.
struct LecturaIncludes {
    struct Archivo {
        pt::ptree raiz;
        std::size_t nodos = 0;
    };
    std::map<std::string, Archivo> leidos;
    std::set<std::string> cadena;
    std::size_t nodos = 0;
};

// The entries of the included file `ruta` (named `visita` in the data folder), read on its
// first include, once the include is allowed where the chain stands and within the node bound.
const pt::ptree& archivoIncluido(LecturaIncludes& lectura, const std::string& visita, const std::string& ruta,
                                 int profundidad) {
    if (lectura.cadena.count(visita)) throw std::runtime_error("Venue profile include cycle at " + ruta);
    if (profundidad >= Escenario::kMaxProfundidadInclude)
        throw std::runtime_error("Venue profile includes nested too deeply at " + ruta);
    auto leido = lectura.leidos.find(visita);
    if (leido == lectura.leidos.end()) {
        JsonStore archivo;
        readElementFile(utf8ToWide(ruta), archivo);
        LecturaIncludes::Archivo nuevo;
        nuevo.raiz = archivo.getChild("");
        nuevo.nodos = contarNodos(nuevo.raiz);
        leido = lectura.leidos.emplace(visita, std::move(nuevo)).first;
    }
    lectura.nodos += leido->second.nodos;
    if (lectura.nodos > Escenario::kMaxNodosIncluidos)
        throw std::runtime_error("Venue profile includes hold more than " +
                                 std::to_string(Escenario::kMaxNodosIncluidos) + " nodes at " + ruta);
    return leido->second.raiz;
}

// fusionarInclude at `profundidad` includes below the venue's own list.
void fusionarEntradas(pt::ptree& documento, const std::vector<ConfigValue>& valores, const pt::ptree& entradas,
                      LecturaIncludes& lectura, int profundidad) {
    for (const auto& [clave, entrada] : entradas) {
        const std::string include = entrada.get<std::string>("include", "");
        if (!include.empty()) {
            const std::string ruta = "../Data/" + include + "x";
            const std::string visita = normalizarInclude(include);
            const pt::ptree& incluidas = archivoIncluido(lectura, visita, ruta, profundidad);
            lectura.cadena.insert(visita);
            fusionarEntradas(documento, valores, incluidas, lectura, profundidad + 1);
            lectura.cadena.erase(visita);
            continue;
        }
        const auto condicion = entrada.get_child_optional("condition");
        if (condicion && !castToBool(*condicion, valores)) continue;
        const pt::ptree& gfx = entrada.get_child("gfx");
        mergePropertyTree(gfx, "", gfx, false, documento);
    }
}

}  // namespace

ShaderParam leerParametrosShader(const pt::ptree& nodo) {
    ShaderParam parametro;
    parametro.name = nodo.get<std::string>("name");
    const std::string tipo = nodo.get<std::string>("type");
    const auto encontrado = tiposParametro().find(tipo);
    if (encontrado == tiposParametro().end()) throw std::out_of_range("invalid map<K, T> key");
    parametro.kind = encontrado->second;
    switch (parametro.kind) {
    case ShaderParam::kFloat: parametro.values[0] = nodo.get<float>("value"); break;
    case ShaderParam::kInt: parametro.values[0] = static_cast<float>(nodo.get<std::int32_t>("value")); break;
    default: {
        const std::size_t componentes = static_cast<std::size_t>(parametro.kind);  // vec2 = 2 ... vec4 = 4
        std::size_t i = 0;
        for (const auto& [clave, hijo] : nodo.get_child("value")) {
            if (i == componentes) break;
            parametro.values[i++] = hijo.get_value<float>();
        }
    }
    }
    return parametro;
}

Escenario::Escenario() = default;

Escenario::Escenario(const std::wstring& ruta) : ElementoJuegoGrafico(wideToUtf8(ruta)) {
    const std::string rutaUtf8 = wideToUtf8(ruta);
    carpeta_ = getFolderOfPath(rutaUtf8);
    leerConfig(properties.getChild(""));

    // The loading picture: named by "preview_loading", else "<name>_preview_loading.jpg", and
    // only when the file is there.
    const std::string imagen = properties.getString("preview_loading");
    loadingPicture_ = carpeta_ + "\\" + (imagen.empty() ? getNombre() + "_preview_loading.jpg" : imagen);
    if (!fileExists(loadingPicture_)) loadingPicture_.clear();
}

Escenario::~Escenario() { cerrar(); }

void Escenario::leerConfig(const pt::ptree& raiz) {
    sponsorInCloth_ = raiz.get<bool>("useSponsorInCloth", false);
    location_ = raiz.get<std::string>("location", "");
    if (leerReverbPersonalizada(raiz)) {
        reverb_.usarPreset = 0;
    } else {
        reverb_ = ReverbProfile();
        std::string preset = raiz.get<std::string>("sounds.profile", "ROOM");
        if (preset.empty()) preset = "ROOM";
        preset.resize(std::min<std::size_t>(preset.size(), ReverbProfile::kMaxPreset));
        std::copy(preset.begin(), preset.end(), reverb_.preset);
        reverb_.preset[preset.size()] = '\0';
    }
    allowMusic_ = raiz.get<bool>("sounds.allowMusic", true);
    sponsors_ = leerPatrocinadores(raiz);
    voz_.volume = raiz.get<float>("sounds.referee.volume", 1.0f);
    voz_.refDist = raiz.get<float>("sounds.referee.refDist", 0.3f);
    voz_.level = raiz.get<std::int32_t>("sounds.referee.level", 0);
    if (const auto posicion = raiz.get_child_optional("sounds.referee.position")) {
        const std::vector<float> p = leerFloats(*posicion, 3);
        voz_.position = {p[0], p[1], p[2]};
    }
    useOldGamma_ = raiz.get<bool>("useOldGammaLightmaps", false);
    oldGammaTables_ = readTreeArrayToVector(raiz, "oldGammaLightmapsTables", std::vector<std::string>{});
    leerPantallasLed(raiz);
}

bool Escenario::leerReverbPersonalizada(const pt::ptree& raiz) {
    const auto nodo = raiz.get_child_optional("sounds.profileCustom");
    if (!nodo || nodo->empty()) return false;
    // Every field is required: the full path names the one that is missing.
    auto u = [&](const char* campo) { return raiz.get<std::uint32_t>(std::string("sounds.profileCustom.") + campo); };
    auto i = [&](const char* campo) { return raiz.get<std::int32_t>(std::string("sounds.profileCustom.") + campo); };
    auto f = [&](const char* campo) { return raiz.get<float>(std::string("sounds.profileCustom.") + campo); };
    PropiedadesReverbEax& e = reverb_.eax;
    e.ulEnvironment = u("ulEnvironment");
    e.flEnvironmentSize = f("flEnvironmentSize");
    e.flEnvironmentDiffusion = f("flEnvironmentDiffusion");
    e.lRoom = i("lRoom");
    e.lRoomHF = i("lRoomHF");
    e.lRoomLF = i("lRoomLF");
    e.flDecayTime = f("flDecayTime");
    e.flDecayHFRatio = f("flDecayHFRatio");
    e.flDecayLFRatio = f("flDecayLFRatio");
    e.lReflections = i("lReflections");
    e.flReflectionsDelay = f("flReflectionsDelay");
    e.vReflectionsPan[0] = f("vReflectionsPan.x");
    e.vReflectionsPan[1] = f("vReflectionsPan.y");
    e.vReflectionsPan[2] = f("vReflectionsPan.z");
    e.lReverb = i("lReverb");
    e.flReverbDelay = f("flReverbDelay");
    e.vReverbPan[0] = f("vReverbPan.x");
    e.vReverbPan[1] = f("vReverbPan.y");
    e.vReverbPan[2] = f("vReverbPan.z");
    e.flEchoTime = f("flEchoTime");
    e.flEchoDepth = f("flEchoDepth");
    e.flModulationTime = f("flModulationTime");
    e.flModulationDepth = f("flModulationDepth");
    e.flAirAbsorptionHF = f("flAirAbsorptionHF");
    e.flHFReference = f("flHFReference");
    e.flLFReference = f("flLFReference");
    e.flRoomRolloffFactor = f("flRoomRolloffFactor");
    e.ulFlags = u("ulFlags");
    return true;
}

void Escenario::leerPantallasLed(const pt::ptree& raiz) {
    const auto lista = raiz.get_child_optional("led_screens");
    if (!lista) return;
    for (const auto& [clave, nodo] : *lista) {
        LedScreenDef pantalla;
        pantalla.name = nodo.get<std::string>("name");  // required: "No such node (name)"
        if (pantalla.name.empty()) continue;
        pantalla.size = leerFloatsODefecto(nodo, "size", 2, {0.0f, 0.0f});
        pantalla.bgColor = leerFloatsODefecto(nodo, "bgColor", 3, {0.0f, 0.0f, 0.0f});
        if (const auto animaciones = nodo.get_child_optional("animations")) {
            try {
                for (const auto& [c, animacion] : *animaciones) pantalla.animations.push_back(leerAnimacionLed(animacion));
            } catch (const std::exception&) {
                // The animations read so far stay; the rest are dropped.
            }
        }
        if (const auto parametros = nodo.get_child_optional("shader_params"))
            leerListaParametros(*parametros, pantalla.shaderParams);
        pantallas_.push_back(std::move(pantalla));
    }
}

LedAnimationDef Escenario::leerAnimacionLed(const pt::ptree& nodo) {
    LedAnimationDef animacion;
    animacion.name = nodo.get<std::string>("name", "");
    if (const auto duracion = nodo.get_child_optional("duration")) animacion.duration = duracion->get_value<std::int32_t>();
    const pt::ptree& disparador = nodo.get_child("trigger");
    if (disparador.empty()) return animacion;  // "trigger": {} gives an animation that never starts
    auto trigger = std::make_shared<LedTrigger>();
    trigger->event = disparador.get<std::string>("event");
    trigger->shader = disparador.get<std::string>("shader", "");
    if (const auto parametros = disparador.get_child_optional("shader_params"))
        leerListaParametros(*parametros, trigger->shaderParams);
    animacion.trigger = std::move(trigger);
    return animacion;
}

void Escenario::configurarParaMesa(const Mesa& mesa, const ElementoJuego& reglas) {
    valores_.clear();
    ConfigValue v;
    v.type = ConfigValue::Real;
    v.name = "tableLength";
    v.realValue = static_cast<float>(mesa.largo());
    valores_.push_back(v);
    v.name = "tableWidth";
    v.realValue = static_cast<float>(mesa.ancho());
    valores_.push_back(v);
    v = ConfigValue{};
    v.type = ConfigValue::Text;
    v.name = "bgt";
    v.text = reglas.gameTypes.empty() ? std::string() : reglas.gameTypes.front();
    valores_.push_back(v);
    v.name = "tableLightmap";
    v.text = mesa.lightmapPrefix;
    valores_.push_back(v);
}

void Escenario::fusionarInclude(pt::ptree& documento, const std::vector<ConfigValue>& valores,
                                const pt::ptree& entradas) {
    LecturaIncludes lectura;
    fusionarEntradas(documento, valores, entradas, lectura, 0);
}

bool Escenario::usaLightmapsGammaAntigua(const Mesa& mesa) const {
    return useOldGamma_ ||
           std::find(oldGammaTables_.begin(), oldGammaTables_.end(), mesa.lightmapPrefix) != oldGammaTables_.end();
}

std::string Escenario::getHash() const {
    std::string numeros;
    for (std::uint16_t n : sponsors_)
        if (n != 0) numeros += std::to_string(n);
    std::string texto = ElementoJuego::getHash();
    texto += embedded::venueDigestConstant;
    texto += valueDigest(numeros);
    return valueDigest(texto);
}

std::string Escenario::getParametrosJson() const { return escribirDescripcion(); }

std::string Escenario::escribirDescripcion() const {
    JsonStore documento;
    pt::ptree lista;
    for (std::uint16_t n : sponsors_) lista.push_back({"", pt::ptree(std::to_string(n))});
    documento.putChild("sponsors", lista);
    return documento.toJsonText();
}

std::vector<std::uint16_t> cuentasPatrocinio(const ElementoJuego* escenario) {
    const auto* venue = dynamic_cast<const Escenario*>(escenario);
    return venue ? venue->getPatrocinadores() : std::vector<std::uint16_t>{};
}

void instalarEscenarioIA() {
    AIPlayer::instalarFabricaEscenario([] { return std::make_unique<Escenario>(); });
    instalarConversionEscenario([](ElementoJuego* e) { return dynamic_cast<Escenario*>(e); });
    // A venue hears the match through its own event queue, which the renderer drains.
    instalarEscuchaEscenario([](Escenario* e) -> EscuchaEventosBillar_interface* { return e; });
}
