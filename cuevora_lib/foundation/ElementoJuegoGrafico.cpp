#include "foundation/ElementoJuegoGrafico.h"

#include <stdexcept>

#include "foundation/FileHelpers.h"
#include "foundation/Matrix4f.h"
#include "foundation/ShaderBinding.h"
#include "foundation/TextUtils.h"

ElementoJuegoGrafico::ElementoJuegoGrafico() = default;

ElementoJuegoGrafico::ElementoJuegoGrafico(const std::string& rutaArchivo, bool lucesEnTodo) {
    cargar(utf8ToWide(rutaArchivo));
    if (lucesEnTodo) escena().setLucesEnTodo(true);
    gfxLoaded = false;
    const std::string archivoGfx = properties.getString("gfx_file");
    if (!archivoGfx.empty()) gfxPath = getFolderOfPath(rutaArchivo) + "\\" + archivoGfx;
    buscarRutaPreview(std::string(), std::string());
}

ElementoJuegoGrafico::ElementoJuegoGrafico(const ElementoJuegoGrafico& otro)
    : ElementoJuego(otro), gfxPath(otro.gfxPath), scene(otro.scene ? otro.scene->clonar() : nullptr),
      gfxLoaded(otro.gfxLoaded) {}

ElementoJuegoGrafico& ElementoJuegoGrafico::operator=(const ElementoJuegoGrafico& otro) {
    if (this == &otro) return *this;
    ElementoJuego::operator=(otro);
    gfxPath = otro.gfxPath;
    scene = otro.scene ? otro.scene->clonar() : nullptr;
    gfxLoaded = otro.gfxLoaded;
    return *this;
}

ElementoJuegoGrafico::~ElementoJuegoGrafico() = default;

void ElementoJuegoGrafico::asegurarGfx(const char* prefijo) {
    if (gfxLoaded) return;
    if (!cargarGfx(false, {})) throw std::runtime_error(prefijo + getNombre());
}

EscenaGrafica& ElementoJuegoGrafico::escena() {
    if (!scene) scene = crearEscena();
    return *scene;
}

void ElementoJuegoGrafico::pintar(ContextoDibujo* contexto) {
    asegurarGfx("Error painting object ");
    escena().dibujar(contexto, nullptr, false, false);
}

void ElementoJuegoGrafico::pintarInfoGeometrica(int pasada, int modo) {
    asegurarGfx("Error painting geometric info ");
    escena().dibujarGeometria(pasada, modo);
}

void ElementoJuegoGrafico::pintarSombra(ContextoDibujo* contexto) {
    asegurarGfx("Error painting shadow caster ");
    escena().dibujarSombras(contexto);
}

void ElementoJuegoGrafico::pintarAlpha(ContextoDibujo* contexto) {
    asegurarGfx("Error painting object alpha ");
    escena().dibujar(contexto, nullptr, true, false);
}

void ElementoJuegoGrafico::pintarNoAlpha(ContextoDibujo* contexto) {
    asegurarGfx("Error painting object no alpha ");
    escena().dibujar(contexto, nullptr, false, true);
}

bool ElementoJuegoGrafico::cargarGfx(bool bandera, const std::vector<std::string>& nombres) {
    if (gfxLoaded || gfxPath.empty()) return true;
    gfxLoaded = escena().cargar(gfxPath, bandera, nombres);
    return gfxLoaded;
}

bool ElementoJuegoGrafico::descargarGfx() {
    if (gfxLoaded) {
        gfxLoaded = false;
        escena().liberar();
    }
    return true;
}

bool ElementoJuegoGrafico::gfxCargado() const { return gfxLoaded; }

void ElementoJuegoGrafico::setGainFactor(const std::string&, float) {}

bool ElementoJuegoGrafico::copiarGfx(const ElementoJuegoGrafico& otro) {
    if (otro.scene) escena().cargarDesdeObjetos(*otro.scene);
    gfxLoaded = otro.gfxLoaded;
    return true;
}

void ElementoJuegoGrafico::buscarRutaPreview(const std::string& carpeta, const std::string& sufijo) {
    if (!previewPath.empty()) return;
    const std::string base = carpeta.empty() ? getFolderOfPath(gfxPath) : carpeta;
    std::string candidato = base + "\\" + getIdentificador();
    if (!sufijo.empty()) candidato += "_" + sufijo;
    candidato += "_preview.png";
    if (fileExists(candidato)) previewPath = candidato;
    else if (fileExists(candidato + "x")) previewPath = candidato + "x";
}

void ElementoJuegoGrafico::enviarMatrices() {
    ShaderBinding* enlace = shaderBinding();
    if (!enlace || !scene) return;
    scene->paraCadaObjeto([enlace](const Matrix4f& modelo, int programa) {
        if (enlace->forcedProgram() == -1 && programa != -1) enlace->useProgram(programa);
        enlace->setUniformMatrix(programa, "matrixObj", modelo);
        enlace->setUniformMatrix(programa, "matrixObjInv", invertMatrix4(modelo));
    });
}
