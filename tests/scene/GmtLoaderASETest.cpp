// The ".ase" model reader: the sample model under data/ (materials, maps, lights, meshes with
// layers, normals, groups and edges), the rules of its odd corners, and malformed files.
#include "scene/GmtLoaderASE.h"

#include "scene/GmtTestSupport.h"
#include "scene/GmtLoaderBin.h"
#include "scene/ModelFileError.h"
#include "scene/ModeloEscena.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using cuevora::test::TempDir;

namespace {

// The sample tests count its contents (three materials, three lights, four meshes) and look meshes
// up by name, so an object added to this file shifts their expected numbers.
std::string muestra() { return (cuevora::test::sourceDir() / "data/tests/models/muestra.ase").string(); }

// The text goes to m.ase in the caller's folder and is parsed at once. A ModelFileError from the
// parser passes straight through, which is how the malformed cases see it.
GmtLoaderASE leerTexto(const TempDir& dir, const std::string& texto) {
    return GmtLoaderASE(dir.write("m.ase", texto).string());
}

// One mesh object around a *MESH block body; three vertices and one face unless given others.
std::string mallaCon(const std::string& mesh, const std::string& extra = "") {
    // The extra text lands inside the object but ahead of *MESH, so object-level lines such as
    // *MATERIAL_REF go there, while the mesh argument holds lines of the block itself. The line
    // break before the closing braces means a body need not end in one.
    return "*GEOMOBJECT {\n *NODE_NAME \"m\"\n" + extra + " *MESH {\n" + mesh + "\n }\n}\n";
}

// A valid body that other cases append to. Vertices 0 to 2 and face 0 exist, and it has no texture
// list, normals, edges or groups, so an appended line naming vertex 3 or face 3 is the one thing
// wrong with the text.
const std::string kTriangulo =
    "*MESH_NUMVERTEX 3\n*MESH_NUMFACES 1\n"
    "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n"
    "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n}\n";

// The reference points into the model's own list, so the model must outlive it. With duplicate
// names the first mesh wins. A missing name throws, which GoogleTest reports as a failure of the
// running test.
const GmtObj& malla(const GmtLoader& modelo, const std::string& nombre) {
    for (const GmtObj& m : modelo.mallas)
        if (m.nombre == nombre) return m;
    throw std::runtime_error("no mesh " + nombre);
}

}  // namespace

// Materials are checked by position, so the parser has to keep them in the order of their indices
// in the file.
TEST(GmtLoaderASE, SampleMaterialsAndMaps) {
    const GmtLoaderASE modelo(muestra());
    // Fatal on purpose of indexing: with fewer than three materials the accesses to elements 0, 1
    // and 2 below would run past the end of the vector.
    ASSERT_EQ(modelo.materiales.size(), 3u);

    const GmtMaterial& tela = modelo.materiales[0];
    EXPECT_EQ(tela.nombre, "cloth green");
    EXPECT_EQ(tela.indice, 0);
    EXPECT_EQ(tela.shader, "cloth.shd");
    // Comparing the arrays with EXPECT_EQ is exact, so the decimal text has to round to the very
    // float that the literal gives. The single values below use EXPECT_FLOAT_EQ, which tolerates 4
    // units in the last place.
    EXPECT_EQ(tela.difuso, (std::array<float, 3>{0.1f, 0.5f, 0.15f}));
    EXPECT_FLOAT_EQ(tela.brillo, 0.25f);
    EXPECT_FLOAT_EQ(tela.fresnel, 0.2f);
    EXPECT_FLOAT_EQ(tela.potenciaFresnel, 5.0f);
    EXPECT_FALSE(tela.transparente);  // opacity 1
    EXPECT_FALSE(tela.reflectante);
    EXPECT_EQ(tela.version, GmtMaterial::kVersionActual);
    ASSERT_EQ(tela.mapas.size(), 2u);
    EXPECT_EQ(tela.mapas[0].bitmap, "cloth_green.dds");
    EXPECT_EQ(tela.mapas[0].tipo, GmtMapa::kDifuso);
    EXPECT_EQ(tela.mapas[0].capaUV, "base");
    EXPECT_EQ(tela.mapas[0].tamano, 512);
    EXPECT_EQ(tela.mapas[0].tamanoMinimo, 64);
    EXPECT_TRUE(tela.mapas[0].mipmaps);
    EXPECT_EQ(tela.mapas[1].bitmap, "weave normal.png");  // both separators: after the last one
    EXPECT_EQ(tela.mapas[1].tipo, GmtMapa::kRelieve);
    EXPECT_FLOAT_EQ(tela.mapas[1].cantidad, 0.3f);
    EXPECT_FALSE(tela.mapas[1].mipmaps);

    // Opacity 0.5 without the explicit flag: transparent. A reflection map without bitmap
    // still counts; a generic map nested in a diffuse map is appended on its own, first.
    const GmtMaterial& vidrio = modelo.materiales[1];
    EXPECT_TRUE(vidrio.transparente);
    EXPECT_FLOAT_EQ(vidrio.opacidad, 0.5f);
    EXPECT_TRUE(vidrio.reflectante);
    EXPECT_FLOAT_EQ(vidrio.cantidadReflejo, 40.0f);
    ASSERT_EQ(vidrio.mapas.size(), 3u);
    EXPECT_EQ(vidrio.mapas[0].tipo, GmtMapa::kReflejo);
    EXPECT_EQ(vidrio.mapas[0].bitmap, "");
    EXPECT_EQ(vidrio.mapas[0].tamano, 128);
    // The nested map is complete before the diffuse map around it is, hence its earlier place. The
    // amounts 0.25 here and 0.75 for the outer map show that neither overwrites the other's
    // fields.
    EXPECT_EQ(vidrio.mapas[1].bitmap, "glass_detail.tga");
    EXPECT_FLOAT_EQ(vidrio.mapas[1].cantidad, 0.25f);
    EXPECT_EQ(vidrio.mapas[2].bitmap, "glass.tga");
    EXPECT_FLOAT_EQ(vidrio.mapas[2].cantidad, 0.75f);

    // Explicit *MATERIAL_USE_TRANSPARENCY 0 keeps it opaque; a diffuse map without bitmap is
    // dropped; unknown map kinds and sub-materials are skipped whole.
    const GmtMaterial& madera = modelo.materiales[2];
    EXPECT_FALSE(madera.transparente);
    EXPECT_EQ(madera.difuso, (std::array<float, 3>{0.4f, 0.25f, 0.1f}));
    ASSERT_EQ(madera.mapas.size(), 1u);
    EXPECT_EQ(madera.mapas[0].bitmap, "wood_spec.png");
    EXPECT_EQ(madera.mapas[0].tipo, GmtMapa::kEspecular);
}

// Positions in the list follow the file once the free light is dropped, so indices 0 to 2 are the
// targeted spot, the omni and the light that is named before its type.
TEST(GmtLoaderASE, SampleLights) {
    const GmtLoaderASE modelo(muestra());
    ASSERT_EQ(modelo.luces.size(), 3u);  // the free light is left out

    const GmtLuz& foco = modelo.luces[0];
    EXPECT_EQ(foco.nombre, "Spot01");
    EXPECT_EQ(foco.tipo, GmtLuz::kFocoConObjetivo);
    EXPECT_FALSE(foco.dinamica);
    EXPECT_EQ(foco.posicion, (std::array<float, 3>{0.5f, 1.0f, 3.0f}));
    // The light stands at (0.5, 1, 3) and the difference is (0, -1, -3), which puts the target at
    // (0.5, 0, 0). The vector is kept at full length, not normalised.
    EXPECT_EQ(foco.direccion, (std::array<float, 3>{0.0f, -1.0f, -3.0f}));  // target - light
    // Rows 0 and 1 come from the target's block, rows 2 and 3 from the light's own.
    EXPECT_EQ(foco.transformacion, (std::array<float, 16>{0, 1, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 3, 1}));
    EXPECT_EQ(foco.ejeRotacion, (std::array<float, 3>{1, 0, 0}));
    // The expected angle is in degrees with its sign turned round: 1.5708 radians becomes about
    // -90. Dropping the minus would turn the light the other way about its axis.
    EXPECT_FLOAT_EQ(foco.anguloRotacion, 1.5708f * -180.0f / 3.1415927f);
    EXPECT_TRUE(foco.proyectaSombras);
    EXPECT_TRUE(foco.activa);
    EXPECT_EQ(foco.color, (std::array<float, 3>{1.0f, 0.95f, 0.8f}));
    EXPECT_FLOAT_EQ(foco.intensidad, 1.5f);
    EXPECT_FLOAT_EQ(foco.hotspot, 40.0f);
    EXPECT_FLOAT_EQ(foco.falloff, 60.0f);
    // This agrees with the direction above: the length of (0, -1, -3) is the square root of 10,
    // about 3.1623.
    EXPECT_FLOAT_EQ(foco.distanciaObjetivo, 3.1623f);
    EXPECT_EQ(foco.tamanoMapaSombras, 1024);

    // "din_" makes a light dynamic only when its name comes after its type.
    const GmtLuz& lampara = modelo.luces[1];
    EXPECT_EQ(lampara.nombre, "din_lamp");
    EXPECT_EQ(lampara.tipo, GmtLuz::kOmni);
    EXPECT_TRUE(lampara.dinamica);
    EXPECT_FALSE(lampara.proyectaSombras);
    EXPECT_FALSE(lampara.activa);
    EXPECT_EQ(lampara.posicion, (std::array<float, 3>{-1.0f, 2.0f, 2.5f}));
    EXPECT_EQ(lampara.direccion, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(modelo.luces[2].nombre, "din_named_first");
    EXPECT_FALSE(modelo.luces[2].dinamica);
}

// Four meshes cover different shapes of input: plain faces with normals, several texture layers, a
// transform with vertex groups, and edges without faces.
TEST(GmtLoaderASE, SampleMeshes) {
    const GmtLoaderASE modelo(muestra());
    ASSERT_EQ(modelo.mallas.size(), 4u);  // the helper object is skipped
    EXPECT_EQ(modelo.mallas[0].nombre, "playing_area");

    const GmtObj& area = malla(modelo, "playing_area");
    EXPECT_EQ(area.transformacion, GmtObj::kIdentidad);
    ASSERT_EQ(area.vertices.size(), 4u);
    EXPECT_EQ(area.vertices[2], (std::array<float, 3>{0.635f, 1.27f, 0.0f}));
    ASSERT_EQ(area.caras.size(), 2u);
    EXPECT_EQ(area.caras[1].vertices, (std::array<std::int32_t, 3>{0, 2, 3}));
    // Element 2 is the third corner of the second face, the last normal slot of this mesh, so a
    // reader that mixed up faces or corners would be likely to miss it.
    EXPECT_EQ(area.caras[1].normales[2], (std::array<float, 3>{0, 0, 1}));
    EXPECT_TRUE(area.materiales.empty());
    EXPECT_EQ(area.superficie, "");

    // Layer names, the first coordinate list, and a second mapping channel; texture faces in
    // file order, one triple per layer.
    const GmtObj& tela = malla(modelo, "cloth");
    ASSERT_EQ(tela.capasUV.size(), 2u);
    EXPECT_EQ(tela.capasUV[0].nombre, "base");
    EXPECT_EQ(tela.capasUV[0].canal, 1);
    EXPECT_EQ(tela.capasUV[0].coordenadas.size(), 4u);
    EXPECT_EQ(tela.capasUV[1].nombre, "detail");
    EXPECT_EQ(tela.capasUV[1].canal, 2);
    ASSERT_EQ(tela.capasUV[1].coordenadas.size(), 3u);
    // Texture coordinates above 1 come through as written, here (8, 16), without clamping or
    // wrapping.
    EXPECT_EQ(tela.capasUV[1].coordenadas[2], (std::array<float, 2>{8.0f, 16.0f}));
    // The outer index is the layer. Face 1 uses coordinates 0, 2, 3 of "base", which has four, and
    // 0, 2, 1 of "detail", which has three, so both triples stay within their own layer's list.
    EXPECT_EQ(tela.caras[1].carasTextura,
              (std::vector<std::array<std::int32_t, 3>>{{0, 2, 3}, {0, 2, 1}}));
    // An object may refer to several materials. The numbers index the model's material list, which
    // has three entries here, so 2 is the highest that fits.
    EXPECT_EQ(tela.materiales, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(tela.superficie, "cloth.srf");

    // ASE row n goes to elements n, n + 4, n + 8; the position to 12 .. 14.
    const GmtObj& banda = malla(modelo, "cushion1");
    // Row 0 of the file is read from elements 0, 4 and 8, giving (0, 1, 0), and row 1 from
    // elements 1, 5 and 9, giving (-1, 0, 0). That is a quarter turn about z, so swapping rows and
    // columns would turn the cushion the opposite way and fail here.
    EXPECT_EQ(banda.transformacion, (std::array<float, 16>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -0.66f, 0, 0, 1}));
    EXPECT_EQ(banda.vertices.size(), 6u);  // the animation block's vertex is not taken
    EXPECT_EQ(banda.aristas, (std::vector<std::array<std::int32_t, 2>>{{0, 1}, {2, 3}, {4, 5}}));
    EXPECT_EQ(banda.superficie, "cushion.srf");
    EXPECT_EQ(banda.materiales, (std::vector<std::int32_t>{1}));
    // Vertex 0 in groups a, b and c, read in that order, ends with c, b, a.
    ASSERT_EQ(banda.gruposVertice.size(), 3u);
    // The groups are keyed by vertex index, and the value lists the groups that vertex belongs to.
    // Since each entry read goes in front of the earlier ones, element 0 is the group read last.
    const auto& cero = banda.gruposVertice.at(0);
    ASSERT_EQ(cero.size(), 3u);
    // Group names keep their quote characters, unlike object and material names, from which the
    // quotes are removed. The name is held through a pointer, so it is dereferenced before
    // comparing.
    EXPECT_EQ(*cero[0].nombre, "\"rail_c\"");
    EXPECT_EQ(cero[0].grupo, 2);
    EXPECT_FLOAT_EQ(cero[0].peso, 0.125f);
    EXPECT_EQ(*cero[1].nombre, "\"rail_b\"");
    EXPECT_EQ(*cero[2].nombre, "\"rail_a\"");
    EXPECT_FLOAT_EQ(banda.gruposVertice.at(5).at(0).peso, 0.75f);
    // The entries of one group hold one name text, whichever vertex they belong to; read back
    // from the cache they share it again.
    const auto compartidos = [](const GmtObj& m) {
        // The checks compare pointers, not texts: equal strings in separate allocations would
        // fail. Vertex 0 holds the groups in the order c, b, a, so its element 0 is compared with
        // vertex 5 and its element 2 with vertex 1.
        const auto& grupos = m.gruposVertice;
        EXPECT_EQ(grupos.at(0)[0].nombre.get(), grupos.at(5)[0].nombre.get());  // rail_c
        EXPECT_EQ(grupos.at(0)[2].nombre.get(), grupos.at(1)[0].nombre.get());  // rail_a
        // Without this line a loader that gave every group one common text would pass both checks
        // above.
        EXPECT_NE(grupos.at(0)[0].nombre.get(), grupos.at(0)[1].nombre.get());
    };
    compartidos(banda);
    TempDir dir;
    const std::string gmt = (dir.path() / "muestra.gmt").string();
    // This constructor with a model and a path writes the cache file; the temporary object itself
    // is not needed afterwards.
    GmtLoaderBin(modelo, gmt);
    // The temporary loader lives until the end of this full expression, so the reference that
    // malla returns is still valid while the lambda uses it.
    compartidos(malla(GmtLoaderBin(gmt), "cushion1"));

    const GmtObj& borde = malla(modelo, "border_table");
    // A mesh with edges and no faces is legal and must not be dropped from the list.
    EXPECT_TRUE(borde.caras.empty());
    EXPECT_EQ(borde.aristas.size(), 4u);
    EXPECT_FLOAT_EQ(borde.transformacion[14], 0.037f);
}

// Unlike the hand-built models of the cache tests, this one carries whatever the parser produced,
// so a field that the parser fills and the cache fails to store shows up here.
TEST(GmtLoaderASE, ParsedModelWrittenAsGmtBesideItReadsBackEqual) {
    TempDir dir;
    const GmtLoaderASE ase(muestra());
    const std::string gmt = (dir.path() / "muestra.gmt").string();
    GmtLoaderBin(ase, gmt);
    cuevora::test::esperarModelosIguales(ase, GmtLoaderBin(gmt));
}

// Every model the game ships reads back from its cache equal to its source, field by field.
TEST(GmtLoaderASE, EveryShippedModelReadsBackFromItsCacheEqual) {
    // One folder holds all the caches, outside the data tree that is being walked, so nothing is
    // written beside the shipped models.
    TempDir dir;
    int modelos = 0;
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(cuevora::test::sourceDir() / "data")) {
        if (entrada.path().extension() != ".ase") continue;
        SCOPED_TRACE(entrada.path().string());
        const GmtLoaderASE ase(entrada.path().string());
        // The counter names the files 1.gmt, 2.gmt and so on, because models in different folders
        // may share a file name.
        const std::string gmt = (dir.path() / (std::to_string(++modelos) + ".gmt")).string();
        GmtLoaderBin(ase, gmt);
        cuevora::test::esperarModelosIguales(ase, GmtLoaderBin(gmt));
    }
    // A lower bound, so that a wrong folder or extension filter cannot let the test pass after
    // comparing nothing. The sample model is under data/ too and counts as one.
    EXPECT_GE(modelos, 4);
}

// A text the cache could not give back whole (a NUL in a name or a surface) leaves the model
// uncached: loading by base name gives the source's model every time, never a changed one.
TEST(GmtLoaderASE, AModelWhoseTextsTheCacheCannotKeepIsNotCached) {
    TempDir dir;
    // The NUL sits in turn in the mesh name, the surface and a group name. The explicit lengths 5
    // and 27 are needed because a std::string made from a bare literal would stop at the NUL; they
    // must change with the text. In the third case the NUL is added as a single char.
    const std::string conNul[] = {
        mallaCon(kTriangulo).replace(mallaCon(kTriangulo).find("\"m\""), 3, std::string("\"m\0x\"", 5)),
        mallaCon(kTriangulo, std::string(" *PROP_SURFACE  clo\0th.srf\n", 27)),
        mallaCon(kTriangulo + "\n*MESH_VERTEXGROUP_LIST {\n*VERTEX_GROUP {\n*NAME g" + '\0' +
                 "h\n*INDEX 1\n*MESH_GVERTLIST {\n*MESH_GVERT 0 0.5\n}\n}\n}\n"),
    };
    for (const std::string& texto : conNul) {
        const GmtLoaderASE ase(dir.write("nul.ase", texto).string());
        ASSERT_EQ(ase.mallas.size(), 1u);
        EXPECT_THROW(GmtLoaderBin(ase, (dir.path() / "nul.gmt").string()), ModelFileError);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nul.gmt"));
        // The path has no extension. The refused write above left no nul.gmt, so the model has to
        // come from nul.ase, and the next check shows that loading did not create a cache either.
        const auto cargado = cargarModeloEscena((dir.path() / "nul").string());
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nul.gmt"));
        cuevora::test::esperarModelosIguales(ase, *cargado);
    }
}

// Channel n belongs at index n - 1. Channel 3 on a mesh without layers therefore makes three, with
// channels 1, 2 and 3, and the two lower ones stay unnamed.
TEST(GmtLoaderASE, MappingChannelBeforeAnyLayerCreatesTheLayersBelowIt) {
    TempDir dir;
    const GmtLoaderASE modelo = leerTexto(dir, mallaCon(kTriangulo +
        "*MESH_MAPPINGCHANNEL 3 {\n*MESH_TVERTLIST {\n*MESH_TVERT 0 0.5 0.25 0\n}\n}\n"));
    const GmtObj& m = modelo.mallas.at(0);
    ASSERT_EQ(m.capasUV.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.capasUV[static_cast<std::size_t>(i)].canal, i + 1);
        EXPECT_EQ(m.capasUV[static_cast<std::size_t>(i)].nombre, "");
    }
    // The line reads index 0, then 0.5, 0.25 and 0; the third coordinate is not stored.
    EXPECT_EQ(m.capasUV[2].coordenadas, (std::vector<std::array<float, 2>>{{0.5f, 0.25f}}));
}

// A bad number must not stop the parse: the name and the opacity that follow the unreadable shine
// are still taken. A leading plus sign is accepted.
TEST(GmtLoaderASE, UnscannableNumbersLeaveTheirFieldAndArePassedOver) {
    TempDir dir;
    const GmtLoaderASE modelo = leerTexto(dir,
        "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MATERIAL_SHINE abc\n"
        "*MATERIAL_NAME \"a  b\"\n*MATERIAL_TRANSPARENCY +0.25\n*MATERIAL_DIFFUSE 0.5 x 0.5\n}\n}\n");
    const GmtMaterial& m = modelo.materiales.at(0);
    EXPECT_EQ(m.brillo, 0.0f);
    EXPECT_EQ(m.nombre, "a b");  // quoted texts are tokens joined by one space
    EXPECT_FLOAT_EQ(m.opacidad, 0.25f);
    // Reading the colour stops at "x", so the 0.5 after it does not slip into the second or third
    // component.
    EXPECT_EQ(m.difuso, (std::array<float, 3>{0.5f, 0.0f, 0.0f}));
}

// The caller gets code 1 in the exception, and the user gets the full path on standard error. The
// comparison covers the whole captured output, so any further message would fail it.
TEST(GmtLoaderASE, UnopenableFileReportsAndThrowsCodeOne) {
    TempDir dir;
    const std::string ausente = (dir.path() / "ausente.ase").string();
    testing::internal::CaptureStderr();
    try {
        GmtLoaderASE modelo(ausente);
        FAIL() << "loaded a missing file";
    } catch (const ModelFileError& error) {
        EXPECT_EQ(error.code(), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error al abrir el fichero " + ausente + "\n");
}

TEST(GmtLoaderASE, MalformedFilesAreLoadFailures) {
    // The expected error is a part of the message, specific enough to tell the intended refusal
    // from another one that happens to hit the same text.
    struct Caso {
        const char* nombre;
        std::string texto;
        const char* error;
    };
    // This list has a single coordinate, so 0 is the one valid index and 1 is already out of
    // range.
    const std::string tverts = "*MESH_TVERTLIST {\n*MESH_TVERT 0 0 0 0\n}\n";
    // Several values sit just past a limit: edge vertex 3 with three vertices, transform row 4
    // after rows 0 to 3, material reference 0 with no materials. The 40 nested maps are never
    // closed, so the depth check has to act before the end of the file does. The long quoted text
    // is 900 words of four letters, so no single token reaches the 511 limit and the total length
    // must trigger the error.
    const Caso casos[] = {
        {"layer names out of order", mallaCon(kTriangulo, "*UVW_LAYERS_NAMES {\n*UVW_LAYER_NAME 2 \"x\"\n}\n"),
         "Layer names out of order"},
        {"surface line too short", "*GEOMOBJECT {\n*PROP_SURFACE\n}\n", "*PROP_SURFACE"},
        {"face vertex out of range",
         mallaCon("*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n}\n*MESH_FACE_LIST {\n"
                  "*MESH_FACE 0: A: 0 B: 7 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n}\n"),
         "face 0 vertex 7 out of range"},
        {"texture face of a missing face", mallaCon(kTriangulo + tverts + "*MESH_TFACELIST {\n*MESH_TFACE 5 0 0 0\n}\n"),
         "texture face of face 5"},
        {"texture coordinate out of range", mallaCon(kTriangulo + tverts + "*MESH_TFACELIST {\n*MESH_TFACE 0 0 1 0\n}\n"),
         "texture coordinate 1"},
        {"texture faces without layer", mallaCon(kTriangulo + "*MESH_TFACELIST {\n*MESH_TFACE 0 0 0 0\n}\n"),
         "more texture faces than layers"},
        {"normal of a missing face", mallaCon(kTriangulo + "*MESH_NORMALS {\n*MESH_FACENORMAL 3 0 0 1\n}\n"),
         "normal of face 3"},
        {"fourth corner normal",
         mallaCon(kTriangulo + "*MESH_NORMALS {\n*MESH_FACENORMAL 0 0 0 1\n*MESH_VERTEXNORMAL 0 0 0 1\n"
                               "*MESH_VERTEXNORMAL 1 0 0 1\n*MESH_VERTEXNORMAL 2 0 0 1\n*MESH_VERTEXNORMAL 0 0 0 1\n}\n"),
         "more than three vertex normals"},
        {"vertex normal before face normal", mallaCon(kTriangulo + "*MESH_NORMALS {\n*MESH_VERTEXNORMAL 0 0 0 1\n}\n"),
         "before any face normal"},
        {"transform row 4", "*GEOMOBJECT {\n*NODE_TM {\n*TM_ROW4 1 2 3\n}\n}\n", "transform row 4"},
        {"material reference out of range", mallaCon(kTriangulo, "*MATERIAL_REF 0\n"), "material reference 0"},
        {"edge out of range", mallaCon(kTriangulo + "*MESH_EDGE_LIST {\n*MESH_EDGE 0: 0 3\n}\n"), "edge vertex 3"},
        {"grouped vertex out of range",
         mallaCon(kTriangulo + "*MESH_VERTEXGROUP_LIST {\n*VERTEX_GROUP {\n*NAME \"g\"\n*INDEX 0\n"
                               "*MESH_GVERTLIST {\n*MESH_GVERT 9 1.0\n}\n}\n}\n"),
         "grouped vertex 9"},
        {"absurd vertex count", mallaCon("*MESH_NUMVERTEX 2000000000\n"), "vertex count 2000000000"},
        {"negative face count", mallaCon("*MESH_NUMFACES -1\n"), "face count -1"},
        {"negative material count", "*MATERIAL_LIST {\n*MATERIAL_COUNT -5\n}\n", "material count -5"},
        {"absurd mapping channel", mallaCon(kTriangulo + "*MESH_MAPPINGCHANNEL 1000000 {\n" + tverts + "}\n"),
         "texture layer 1000000"},
        {"maps nested without end", "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MAP_DIFFUSE {\n" +
                                        [] { std::string s; for (int i = 0; i < 40; ++i) s += "*MAP_GENERIC {\n"; return s; }(),
         "nested too deep"},
        {"file ends inside a block", "*GEOMOBJECT {\n*NODE_NAME \"m\"\n*MESH {\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 2 3\n",
         "unexpected end of file"},
        {"quote never closed", "*GEOMOBJECT {\n*NODE_NAME \"never closed\n}\n", "unexpected end of file"},
        {"token too long", "*SCENE {\n" + std::string(600, 'x') + "\n}\n", "token longer than 511"},
        {"quoted text too long", "*GEOMOBJECT {\n*NODE_NAME \"" + [] { std::string s; for (int i = 0; i < 900; ++i) s += "word "; return s; }() + "\"\n}\n",
         "quoted text longer"},
    };
    TempDir dir;
    for (const Caso& caso : casos) {
        // The try block is inside the loop and ADD_FAILURE does not return, so one case that loads
        // does not hide the rest. An exception of another type would leave the loop and fail the
        // test.
        try {
            leerTexto(dir, caso.texto);
            ADD_FAILURE() << caso.nombre << ": loaded";
        } catch (const ModelFileError& error) {
            EXPECT_NE(std::string(error.what()).find(caso.error), std::string::npos) << caso.nombre << ": " << error.what();
        }
    }
}
