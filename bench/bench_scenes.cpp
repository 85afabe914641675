// Scenes: the ".ase" parse against the ".gmt" cache read of one large generated model (the cache
// exists only to win this); the load of a scene of many objects sharing two materials under one
// light mask (one program per material and mask, counted); one frame's culling and
// level-of-detail choice over 1,000 and 10,000 objects; and the draw of a scene whose
// consecutive objects share their material against one where none do. GL work runs under Mesa's
// llvmpipe in a hidden window (a private Xvfb when no display is set).
//
// Run in the optimised tree: scripts/bench.sh bench_scenes.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/Paths.h"
#include "scene/GmtLoaderASE.h"
#include "scene/GmtLoaderBin.h"
#include "scenegfx/Escena.h"
#include "scenegfx/Objeto3d.h"
#include "ContextoGl.h"
#include "support/ModelosPrueba.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Modelo : GmtLoader {};


cuevora::test::TempDir& carpeta() {
    static cuevora::test::TempDir dir;
    return dir;
}

// The shared shaders and surfaces are named relative to the program folder.
void usarFuentesComoInstalacion() { platform::setWorkFolder(cuevora::test::sourceDir() / "bin"); }

const std::string& modeloGrande() {
    static const std::string base = [] {
        const std::string b = (carpeta().path() / "grande").string();
        carpeta().write("grande.ase", cuevora::test::aseAbanico(100000));
        const GmtLoaderASE ase(b + ".ase");
        GmtLoaderBin escritor(ase, b + ".gmt");
        return b;
    }();
    return base;
}

void BM_ParseAse(benchmark::State& state) {
    const std::string base = modeloGrande();
    for (auto _ : state) {
        const GmtLoaderASE modelo(base + ".ase");
        benchmark::DoNotOptimize(modelo.mallas.size());
    }
}
BENCHMARK(BM_ParseAse)->Unit(benchmark::kMillisecond);

void BM_ReadGmt(benchmark::State& state) {
    const std::string base = modeloGrande();
    for (auto _ : state) {
        const GmtLoaderBin modelo(base + ".gmt");
        benchmark::DoNotOptimize(modelo.mallas.size());
    }
}
BENCHMARK(BM_ReadGmt)->Unit(benchmark::kMillisecond);

// A scene of `objetos` triangles; with `materiales` > 0, object i uses material i % materiales
// and the objects follow each other in `compartidos` runs of one material, else none has one.
// Every object has two levels of detail, the second of its own mesh.
std::string escenaDe(int objetos, int materiales) {
    const std::string nombre = "e" + std::to_string(objetos) + "_" + std::to_string(materiales);
    const fs::path xml = carpeta().path() / (nombre + ".xml");
    if (fs::exists(xml)) return xml.string();
    Modelo modelo;
    for (int m = 0; m < materiales; ++m) {
        GmtMaterial material;
        material.nombre = "m" + std::to_string(m);
        material.indice = m;
        material.shader = "difusa.shd";
        modelo.materiales.push_back(material);
    }
    std::string cuerpo;
    for (int i = 0; i < objetos; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::int32_t> refs;
        if (materiales > 0) refs = {i % materiales};
        const float x = static_cast<float>(i % 100) * 3.0f;
        modelo.mallas.push_back(cuevora::test::triangulo("a" + n, refs, "", {x, 0, 0}));
        modelo.mallas.push_back(cuevora::test::triangulo("b" + n, refs, "", {x, 0, 0}));
        cuerpo += "<object name='o" + n + "'><quality id='0'><lod mesh='a" + n + "' distance='50'/><lod mesh='b" + n +
                  "' distance='500'/></quality></object>";
    }
    GmtLoaderBin escritor(modelo, (carpeta().path() / (nombre + ".gmt")).string());
    carpeta().write(nombre + ".xml", "<scene><searchGfxFile>" + nombre + "</searchGfxFile>" + cuerpo + "</scene>");
    return xml.string();
}

void BM_LoadSharedMaterials(benchmark::State& state) {
    usarFuentesComoInstalacion();
    cuevora::bench::contextoGl().makeCurrent();
    const std::string ruta = escenaDe(static_cast<int>(state.range(0)), 2);
    std::size_t programas = 0;
    for (auto _ : state) {
        Escena escena;
        escena.cargar(ruta, false, {});
        std::set<int> distintos;
        escena.paraCadaObjeto([&](Objeto3d& o) { distintos.insert(o.material.program.getId()); });
        programas = distintos.size();
        escena.liberar();
    }
    state.counters["programs"] = static_cast<double>(programas);
}
BENCHMARK(BM_LoadSharedMaterials)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CullAndChooseLod(benchmark::State& state) {
    usarFuentesComoInstalacion();
    const int objetos = static_cast<int>(state.range(0));
    Escena escena;
    escena.cargar(escenaDe(objetos, 0), false, {});
    PlanosFrustum planos;
    planos.fill({0, 0, 0, 1000});
    planos[0] = {-1, 0, 0, 150};  // half of the objects lie beyond x = 150
    posicionCamaraLod() = {0, 0, 100};
    for (auto _ : state) {
        escena.recortarFrustum(planos);
        int elegidos = 0;
        for (int i = 0; i < escena.numListasLod(); ++i) elegidos += escena.seleccionarLod(i, nullptr) != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(elegidos);
    }
    state.SetItemsProcessed(state.iterations() * objetos);
    escena.liberar();
}
BENCHMARK(BM_CullAndChooseLod)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 128 objects sharing two materials (two runs after the sort) against 128 objects of a material
// each.
void BM_DrawScene(benchmark::State& state) {
    usarFuentesComoInstalacion();
    cuevora::bench::contextoGl().makeCurrent();
    Escena escena;
    escena.cargar(escenaDe(128, static_cast<int>(state.range(0))), false, {});
    posicionCamaraLod() = {0, 0, 10};
    escena.dibujar(nullptr, nullptr, false, false);  // buffers built outside the timing
    for (auto _ : state) {
        escena.dibujar(nullptr, nullptr, false, false);
        cuevora::bench::contextoGl().readPixels(0, 0, 1, 1);  // waits for the frame
    }
    escena.liberar();
}
BENCHMARK(BM_DrawScene)->Arg(2)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
