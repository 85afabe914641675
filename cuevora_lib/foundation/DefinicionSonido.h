// A sound definition record, as venues and surface types describe one sound in their JSON
// documents ("path", "refDist", "volume", "pitch", "ambiented", "streamed"), and reading one:
// its file is found in a list of folders (plain, or its enciphered twin), then loaded by the
// sound system. The sound system installs its loader at start-up; until then, and in programs
// without sound, reading a definition fails like a missing file, and callers go without it.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class EventoSonido;

struct DefinicionSonido {
    std::string path;        ///< "path": file name, looked up in the folders
    float refDist = 0.1f;    ///< "refDist": reference distance of the positional sound, metres
    float volume = 1.0f;     ///< "volume": load-time gain
    float pitch = 1.0f;      ///< "pitch"
    bool ambiented = true;   ///< "ambiented": positional, with the venue's acoustics
    bool streamed = false;   ///< "streamed": streamed instead of loaded whole
};

/// Loads the sound of a definition from the file found for it (a game path); null or an
/// exception when it cannot.
using CargadorSonidos =
    std::function<std::shared_ptr<EventoSonido>(const std::wstring& ruta, const DefinicionSonido& definicion)>;

/// Installs the sound system's loader (an empty callable removes it).
void instalarCargadorSonidos(CargadorSonidos cargador);

/// Applies the named gain factor `nombre` = `valor` to a loaded sound (the sound system's).
using AjusteGananciaSonido = std::function<void(EventoSonido& sonido, const std::string& nombre, float valor)>;

/// Installs the sound system's gain setter (an empty callable removes it).
void instalarAjusteGanancia(AjusteGananciaSonido ajuste);
/// Applies the gain factor through the installed setter; nothing without one.
void ajustarGananciaSonido(EventoSonido& sonido, const std::string& nombre, float valor);

/// The record of a definition node. Throws the property tree's missing-node error when "path"
/// is missing, and std::runtime_error "Not valid sound definition " + path when a number is not
/// finite.
DefinicionSonido leerDefinicionSonido(const boost::property_tree::ptree& nodo);

/// Loads the sound that `nodo` describes: its file is the first folder (in order) holding
/// "path", else holding "path" + "x". Throws "Sound " + path + " not found" when none holds
/// either, and "No sound system to load " + path when no loader is installed.
std::shared_ptr<EventoSonido> readSoundDefinition(const boost::property_tree::ptree& nodo,
                                                  const std::vector<std::wstring>& carpetas);
