// A game element with a 3D scene: the graphics are loaded on first use from the element's
// scene-description file ("gfx_file", beside the element file) and drawn in the renderer's
// passes (all objects, geometry only, shadow casters, transparent only, opaque only). An element
// without a graphics file draws nothing and raises nothing; one whose graphics fail to load
// retries at each pass and raises "Error painting ..." + its name each time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ElementoJuego.h"
#include "foundation/EscenaGrafica.h"

class ContextoDibujo;

class ElementoJuegoGrafico : public ElementoJuego {
public:
    /// An element without a file and without graphics.
    ElementoJuegoGrafico();
    /// Reads the element file at `rutaArchivo` (UTF-8; plain or enciphered twin), takes its
    /// "gfx_file" relative to the file's folder and looks for its preview image. The graphics
    /// are not loaded here. With `lucesEnTodo` the element's scene is made at once with its
    /// lights-everywhere flag set (every light reaches every object), before a derived element
    /// reads its own keys.
    explicit ElementoJuegoGrafico(const std::string& rutaArchivo, bool lucesEnTodo = false);
    /// Copies the element with a copy of its scene.
    ElementoJuegoGrafico(const ElementoJuegoGrafico& otro);
    ElementoJuegoGrafico& operator=(const ElementoJuegoGrafico& otro);
    ~ElementoJuegoGrafico() override;

    /// Draws every object (loading the graphics first when needed).
    virtual void pintar(ContextoDibujo* contexto);
    /// Draws the geometry only, with the caller's pass and mode.
    virtual void pintarInfoGeometrica(int pasada, int modo);
    /// Draws the shadow casters.
    virtual void pintarSombra(ContextoDibujo* contexto);
    /// Draws the transparent objects only.
    virtual void pintarAlpha(ContextoDibujo* contexto);
    /// Draws the opaque objects only.
    virtual void pintarNoAlpha(ContextoDibujo* contexto);
    /// Loads the scene from gfxPath unless it is loaded or there is none (both answer true);
    /// `bandera` and `nombres` go to the scene loader unchanged. Returns whether it is loaded.
    virtual bool cargarGfx(bool bandera, const std::vector<std::string>& nombres);
    /// Releases the loaded scene; the next pass loads it again. Returns true.
    virtual bool descargarGfx();
    /// True while the scene holds the loaded graphics.
    virtual bool gfxCargado() const;
    /// The gain factor `nombreGanancia` of every sound of the element takes `valor` (the base
    /// has no sounds).
    virtual void setGainFactor(const std::string& nombreGanancia, float valor);
    /// Rebuilds this element's scene from the objects of `otro`'s and takes over its loaded
    /// state. Returns true.
    virtual bool copiarGfx(const ElementoJuegoGrafico& otro);

    /// Sets previewPath, when it is empty, to folder (or the graphics file's folder) + "\" +
    /// identifier + ("_" + suffix) + "_preview.png", or its enciphered twin, whichever exists.
    void buscarRutaPreview(const std::string& carpeta, const std::string& sufijo);
    /// Sends every scene object's matrix ("matrixObj") and its inverse ("matrixObjInv") to the
    /// object's shader program through the renderer's ShaderBinding.
    void enviarMatrices();

    /// The element's scene (null until graphics are first loaded or copied).
    EscenaGrafica* getEscena() const { return scene.get(); }

    std::string gfxPath;  ///< full path of the scene-description file; empty when none

protected:
    /// Loads the graphics when needed; throws `prefijo` + the name when they do not load.
    void asegurarGfx(const char* prefijo);
    /// The scene, made empty on first need.
    EscenaGrafica& escena();

    std::unique_ptr<EscenaGrafica> scene;  ///< the element's 3D scene
    bool gfxLoaded = false;                ///< the scene holds the loaded graphics
};
