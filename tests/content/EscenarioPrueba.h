// What the venue tests share: a recording sound engine (the venue's SonidosEscenario and the
// sound-definition loader) whose sounds are opaque handles, a venue file writer, and the global
// shader constants put back after each test.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/MatchAudience.h"
#include "content/SonidosEscenario.h"
#include "foundation/DefinicionSonido.h"
#include "scene/ShaderGlobals.h"
#include "support/TestSupport.h"

namespace cuevora::test {

/// Records every call of the venue's sound engine and of the definition loader. A sound is a
/// handle to a plain integer (never dereferenced as a sound) named after its file.
class SonidosGrabados : public SonidosEscenario {
public:
    SonidosGrabados() {
        instalarSonidosEscenario(this);
        instalarCargadorSonidos([this](const std::wstring& ruta, const DefinicionSonido& d) {
            if (d.path.rfind("roto", 0) == 0) throw std::runtime_error("cannot decode " + d.path);
            return crear("def:" + d.path);
        });
    }
    ~SonidosGrabados() override {
        instalarCargadorSonidos(nullptr);
        instalarSonidosEscenario(nullptr);
    }
    SonidosGrabados(const SonidosGrabados&) = delete;
    SonidosGrabados& operator=(const SonidosGrabados&) = delete;

    std::shared_ptr<EventoSonido> cargarSonido(const std::string& ruta, bool, float refDist) override {
        cargas.push_back(ruta + " " + std::to_string(refDist).substr(0, 3));
        return crear("snd:" + nombreDe(ruta));
    }
    std::shared_ptr<EventoSonido> cargarSonidoAmbiente(const std::string& ruta, bool) override {
        cargas.push_back(ruta);
        return crear("amb:" + nombreDe(ruta));
    }
    void setBucle(EventoSonido& s, bool bucle) override { registro.push_back("loop " + nombre(s) + (bucle ? " 1" : " 0")); }
    void buscarFraccion(EventoSonido& s, float f) override {
        registro.push_back("seek " + nombre(s) + (f >= 0 && f < 1 ? " ok" : " bad"));
    }
    void reproducir(EventoSonido& s, const std::optional<std::array<float, 3>>& p, float g) override {
        registro.push_back("play " + nombre(s) + (p ? " at" : " -") + " " + std::to_string(g).substr(0, 3));
    }
    void setGainFactor(EventoSonido& s, const std::string& n, float v) override {
        registro.push_back("gain " + nombre(s) + " " + n + " " + std::to_string(v).substr(0, 3));
    }
    bool tieneFuente(const EventoSonido&) const override { return true; }
    void liberar(EventoSonido& s) override { registro.push_back("release " + nombre(s)); }

    /// The name given to a handle.
    std::string nombre(const EventoSonido& s) const {
        const auto it = nombres_.find(&s);
        return it == nombres_.end() ? "?" : it->second;
    }
    std::string nombre(const std::shared_ptr<EventoSonido>& s) const { return s ? nombre(*s) : "null"; }
    /// The calls that start with `prefijo`, in order.
    std::vector<std::string> con(const std::string& prefijo) const {
        std::vector<std::string> r;
        for (const std::string& l : registro)
            if (l.rfind(prefijo, 0) == 0) r.push_back(l);
        return r;
    }
    /// Sounds made and not yet destroyed.
    long vivos() const { return *vivos_; }

    std::vector<std::string> cargas;
    std::vector<std::string> registro;

private:
    static std::string nombreDe(const std::string& ruta) { return ruta.substr(ruta.find_last_of("\\/") + 1); }
    std::shared_ptr<EventoSonido> crear(const std::string& n) {
        ++*vivos_;
        auto contador = vivos_;
        auto dueno = std::shared_ptr<int>(new int(0), [contador](int* p) {
            --*contador;
            delete p;
        });
        std::shared_ptr<EventoSonido> h(dueno, reinterpret_cast<EventoSonido*>(dueno.get()));
        nombres_[h.get()] = n;
        return h;
    }
    std::map<const EventoSonido*, std::string> nombres_;
    std::shared_ptr<long> vivos_ = std::make_shared<long>(0);
};

/// Puts the global shader constants back as they were when it was made.
class ConstantesGuardadas {
public:
    ConstantesGuardadas() : guardadas_(globalShaderConstants()) {}
    ~ConstantesGuardadas() { globalShaderConstants() = guardadas_; }

private:
    std::vector<ShaderDefine> guardadas_;
};

/// The value text of the global constant `nombre`; "(none)" when it is not set.
inline std::string constante(const std::string& nombre) {
    for (const ShaderDefine& d : globalShaderConstants())
        if (d.name == nombre) return d.value;
    return "(none)";
}

/// A venue file's text with the common keys and `extra` members.
inline std::string textoSala(const std::string& extra) {
    return R"({"name": "Sala", "description": {"en": "d"}, "specs": {"en": "s"}, "type": ["pool"], "version": "1")" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

}  // namespace cuevora::test
