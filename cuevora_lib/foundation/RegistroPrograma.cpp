#include "foundation/RegistroPrograma.h"

#include <cstdio>
#include <mutex>

namespace {

struct Registro {
    std::mutex cerrojo;
    std::FILE* archivo = nullptr;
    std::filesystem::path ruta;
};

// Never destroyed: threads that outlive main's objects may still write a line.
Registro& registro() {
    static auto* r = new Registro;
    return *r;
}

void cerrarSinCerrojo(Registro& r) {
    if (r.archivo) std::fclose(r.archivo);
    r.archivo = nullptr;
    r.ruta.clear();
}

}  // namespace

bool abrirRegistroPrograma(const std::filesystem::path& ruta) {
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    cerrarSinCerrojo(r);
    r.archivo = std::fopen(ruta.c_str(), "w");
    if (!r.archivo) return false;
    r.ruta = ruta;
    return true;
}

void cerrarRegistroPrograma() {
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    cerrarSinCerrojo(r);
}

std::filesystem::path rutaRegistroPrograma() {
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    return r.ruta;
}

void anotarDiagnostico(const std::string& linea) {
    Registro& r = registro();
    std::lock_guard<std::mutex> guard(r.cerrojo);
    std::FILE* destino = r.archivo ? r.archivo : stderr;
    std::fwrite(linea.data(), 1, linea.size(), destino);
    std::fputc('\n', destino);
    std::fflush(destino);
}
