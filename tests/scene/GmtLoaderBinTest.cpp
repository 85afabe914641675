// The ".gmt" model cache: round trip, byte layout of header and records, older record layouts,
// interoperability of its LZMA stream with xz's liblzma, and damaged files.
#include "scene/GmtLoaderBin.h"

#include "scene/GmtTestSupport.h"
#include "foundation/BinaryFields.h"
#include "scene/LimitesModelo.h"
#include "scene/ModelFileError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <initializer_list>

using cuevora::test::ModeloPrueba;
using cuevora::test::TempDir;

namespace {

// The file need not exist; tests also use this to name targets that are about to be written or are
// meant to be missing.
std::string ruta(const TempDir& dir, const std::string& nombre) { return (dir.path() / nombre).string(); }

// Appends one field with the shared little-endian encodings (the field order is what the tests
// below check).
template <class T>
ByteVector& operator<<(ByteVector& out, T valor) {
    // Taking the argument by value turns a literal such as "m" into const char*, which selects the
    // text encoding. For the rest the argument's type decides which bytes are written, which is
    // why the tests spell out std::uint8_t{1} or std::int32_t{1} instead of a bare 1.
    if constexpr (std::is_same_v<T, const char*>) return escribirCadenaU16(out, valor);
    else return writeValue(out, valor);
}

// The uncompressed body: materials, meshes, lights, in that order. It uses the serializers of the
// program itself, so comparing with it checks the file around the body; the field layout is
// checked against hand-written bytes in another test. It also has to accept inconsistent models,
// because the refusal tests build their damaged bodies with it.
ByteVector cuerpoDe(const GmtLoader& modelo) {
    ByteVector cuerpo;
    serializeEmbeddedList(cuerpo, modelo.materiales);
    serializeEmbeddedList(cuerpo, modelo.mallas);
    serializeEmbeddedList(cuerpo, modelo.luces);
    return cuerpo;
}

// Writes a hand-made body as a ".gmt" file and reads it back. The stream comes from liblzma's
// fast preset, which keeps these tests quick; the reader does not care which encoder wrote it.
GmtLoaderBin leerCuerpo(const TempDir& dir, const ByteVector& cuerpo) {
    const std::string fichero = ruta(dir, "hecho.gmt");
    cuevora::test::escribirBytes(fichero, cuevora::test::codificarConLiblzma(cuerpo));
    return GmtLoaderBin(fichero);
}

// The three fields that follow the version in a map record of either old layout. The caller writes
// the version first and the layer field afterwards.
ByteVector mapaBytes(const char* bitmap, std::int32_t tipo, float cantidad) {
    ByteVector out;
    out << bitmap << tipo << cantidad;
    return out;
}

// A body the reader must refuse, with a text its error must hold.
struct CuerpoMalo {
    const char* nombre;
    ByteVector cuerpo;
    const char* texto;
};

// The bodies are compressed correctly, so a refusal comes from reading the records and not from
// the LZMA stream. Loading without an error is recorded without stopping, and the remaining cases
// still run.
void esperarRechazados(std::initializer_list<CuerpoMalo> casos) {
    TempDir dir;
    for (const CuerpoMalo& caso : casos) {
        try {
            leerCuerpo(dir, caso.cuerpo);
            ADD_FAILURE() << caso.nombre << ": loaded";
        } catch (const ModelFileError& error) {
            EXPECT_NE(std::string(error.what()).find(caso.texto), std::string::npos) << caso.nombre << ": " << error.what();
        }
    }
}

}  // namespace

TEST(GmtLoaderBin, WriteThenReadGivesEqualRecordsBitForBit) {
    TempDir dir;
    const ModeloPrueba modelo = cuevora::test::modeloCompleto();
    GmtLoaderBin escritor(modelo, ruta(dir, "modelo.gmt"));
    // The writing constructor does not copy the model into the new object, so to use the records
    // one has to read the file back as below.
    EXPECT_TRUE(escritor.materiales.empty() && escritor.mallas.empty() && escritor.luces.empty());

    const GmtLoaderBin leido(ruta(dir, "modelo.gmt"));
    cuevora::test::esperarModelosIguales(modelo, leido);
    for (const GmtMaterial& material : leido.materiales) EXPECT_EQ(material.version, 2);
}

// The smallest bodies show that an empty list is still written as a count of zero and is not left
// out.
TEST(GmtLoaderBin, EmptyModelWritesZeroCounts) {
    TempDir dir;
    ModeloPrueba modelo;
    modelo.materiales.resize(1);  // a material without maps
    GmtLoaderBin(modelo, ruta(dir, "vacio.gmt"));
    const ByteVector cuerpo = cuevora::test::decodificarConLiblzma(cuevora::test::leerBytes(ruta(dir, "vacio.gmt")));
    // material count 1, version 2, ..., map count 0 just before the mesh count 0 and light count 0.
    ASSERT_GE(cuerpo.size(), 20u);
    // Numbers are little-endian, four bytes each: count 1 is 1, 0, 0, 0 and version 2 is 2, 0, 0,
    // 0.
    EXPECT_EQ(ByteVector(cuerpo.begin(), cuerpo.begin() + 8), (ByteVector{1, 0, 0, 0, 2, 0, 0, 0}));
    // Twelve zero bytes are three counts of four bytes. The size check above keeps the first eight
    // and the last twelve bytes from overlapping or running out of range.
    EXPECT_EQ(ByteVector(cuerpo.end() - 12, cuerpo.end()), ByteVector(12, 0));
    const GmtLoaderBin leido(ruta(dir, "vacio.gmt"));
    EXPECT_TRUE(leido.mallas.empty());
    EXPECT_TRUE(leido.luces.empty());
    EXPECT_TRUE(leido.materiales.at(0).mapas.empty());
}

TEST(GmtLoaderBin, HeaderHoldsSizeAndDefaultLzmaProperties) {
    TempDir dir;
    const ModeloPrueba modelo = cuevora::test::modeloCompleto();
    GmtLoaderBin(modelo, ruta(dir, "modelo.gmt"));
    const ByteVector fichero = cuevora::test::leerBytes(ruta(dir, "modelo.gmt"));
    const ByteVector cuerpo = cuerpoDe(modelo);

    // The header is 13 bytes: 8 of size and 5 of properties. The first property byte packs three
    // settings as (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 = 0x5D. The other four are
    // the dictionary size, little-endian: 0x01000000 is 16 MiB.
    ASSERT_GT(fichero.size(), 13u);
    ByteVector tamano;
    // The size field is 64 bits wide and counts the uncompressed body. It is built here from its
    // low half and a zero high half.
    tamano << static_cast<std::uint32_t>(cuerpo.size()) << std::uint32_t{0};
    EXPECT_EQ(ByteVector(fichero.begin(), fichero.begin() + 8), tamano);
    // lc 3, lp 0, pb 2 -> 0x5D; dictionary 16 MiB (level 5).
    EXPECT_EQ(ByteVector(fichero.begin() + 8, fichero.begin() + 13), (ByteVector{0x5D, 0x00, 0x00, 0x00, 0x01}));
    // Interoperability: xz's liblzma decodes our stream (no end marker) to the very body.
    EXPECT_EQ(cuevora::test::decodificarConLiblzma(fichero), cuerpo);
}

// The opposite direction to the header test: there liblzma decodes our file, here our reader
// decodes a stream from liblzma.
TEST(GmtLoaderBin, ReadsAStreamWrittenByLiblzma) {
    TempDir dir;
    const ModeloPrueba modelo = cuevora::test::modeloCompleto();
    cuevora::test::escribirBytes(ruta(dir, "xz.gmt"), cuevora::test::codificarConLiblzma(cuerpoDe(modelo)));
    cuevora::test::esperarModelosIguales(modelo, GmtLoaderBin(ruta(dir, "xz.gmt")));
}

// The expected bytes are written by hand, so a change in field order, width or version fails here
// even if reader and writer change together and the round trip still works. Most numbers run
// upwards from field to field, so that two swapped neighbours show.
TEST(GmtLoaderBin, BodyLayoutOfRecordsAndVersionPrefixes) {
    ModeloPrueba modelo;
    GmtMaterial material;
    material.nombre = "m";
    material.indice = 7;
    material.shader = "s.shd";
    material.ambiente = {1, 2, 3};
    material.difuso = {4, 5, 6};
    material.especular = {7, 8, 9};
    material.brillo = 10;
    material.fuerzaBrillo = 11;
    material.emision = 12;
    material.opacidad = 0.5f;
    material.reflectante = true;
    material.cantidadReflejo = 13;
    material.fresnel = 14;
    material.potenciaFresnel = 15;
    material.transparente = true;
    GmtMapa mapa;
    mapa.bitmap = "a.dds";
    mapa.tipo = GmtMapa::kReflejo;
    mapa.cantidad = 0.25f;
    mapa.capaUV = "uv";
    mapa.tamano = 128;
    mapa.tamanoMinimo = 8;
    mapa.mipmaps = false;
    material.mapas = {mapa};
    modelo.materiales = {material};
    GmtObj malla;
    malla.nombre = "o";
    malla.materiales = {0};
    malla.superficie = "cloth.srf";
    malla.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    malla.capasUV = {GmtObj::CapaUV{"L", 1, {{0.5f, 0.25f}}}};
    GmtObj::Cara cara;
    cara.vertices = {0, 1, 2};
    cara.normales = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
    cara.carasTextura = {{0, 0, 0}};
    malla.caras = {cara};
    // The key is vertex 2, and the entry holds group 5, weight 0.75 and the name. The three
    // numbers differ, so their order in the body can be told apart.
    malla.gruposVertice[2] = {{5, 0.75f, std::make_shared<const std::string>("g")}};
    // The rest of the matrix keeps its default, the identity, so the expected bytes have a single
    // 3 at element 12, the x position.
    malla.transformacion[12] = 3;
    malla.aristas = {{0, 2}};
    modelo.mallas = {malla};
    GmtLuz luz;
    luz.nombre = "l";
    luz.dinamica = true;
    luz.tipo = GmtLuz::kFocoConObjetivo;
    luz.anguloRotacion = 16;
    luz.ejeRotacion = {17, 18, 19};
    luz.direccion = {20, 21, 22};
    luz.posicion = {23, 24, 25};
    // The two neighbouring flags get opposite values; with equal ones, an exchange of their bytes
    // would go unnoticed.
    luz.proyectaSombras = true;
    luz.activa = false;
    luz.color = {26, 27, 28};
    luz.intensidad = 29;
    luz.hotspot = 30;
    luz.falloff = 31;
    luz.distanciaObjetivo = 32;
    luz.tamanoMapaSombras = 33;
    modelo.luces = {luz};

    ByteVector esperado;
    // A list starts with an unsigned count, and each record in it starts with its own signed
    // version.
    esperado << std::uint32_t{1} << std::int32_t{2};  // one material, version 2
    esperado << "m" << std::int32_t{7} << "s.shd";
    // The loop variable is a float, so the integers in the braces are converted and written as
    // four-byte floats.
    for (float f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) esperado << f;  // colours, shine, strength, emit
    esperado << 0.5f << std::uint8_t{1} << 13.0f << 14.0f << 15.0f << std::uint8_t{1};
    esperado << std::uint32_t{1} << std::int32_t{2};  // one map, version 2
    // The byte 2 after the amount is the marker for a layer name stored as text of variable
    // length. Without it the reader takes the old fixed field of 28 bytes, as the test of older
    // layouts shows.
    esperado << "a.dds" << std::int32_t{1} << 0.25f << std::uint8_t{2} << "uv" << std::int32_t{128} << std::int32_t{8}
             << std::uint8_t{0};
    esperado << std::uint32_t{1} << std::int32_t{2};  // one mesh, version 2
    esperado << "o" << std::uint32_t{1} << std::int32_t{0} << "cloth.srf";
    esperado << std::uint32_t{3};
    for (float f : {1, 2, 3, 4, 5, 6, 7, 8, 9}) esperado << f;
    esperado << std::uint32_t{1} << "L" << std::int32_t{1} << std::uint32_t{1} << 0.5f << 0.25f;
    // A face has exactly three vertices and nine normal components, so neither carries a count.
    // Its texture triples do, since their number depends on the layers.
    esperado << std::uint32_t{1} << std::int32_t{0} << std::int32_t{1} << std::int32_t{2};
    for (float f : {0, 0, 1, 0, 1, 0, 1, 0, 0}) esperado << f;
    esperado << std::uint32_t{1} << std::int32_t{0} << std::int32_t{0} << std::int32_t{0};
    // One grouped vertex, its index 2, one entry for it, then group, weight and name. The name
    // text is written with the entry, even though loaded models share it between entries.
    esperado << std::uint32_t{1} << std::int32_t{2} << std::uint32_t{1} << std::int32_t{5} << 0.75f << "g";
    for (float f : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}) esperado << f;
    esperado << std::uint32_t{1} << std::int32_t{0} << std::int32_t{2};
    // Lights are still at version 0, while materials, maps and meshes write version 2.
    esperado << std::uint32_t{1} << std::int32_t{0};  // one light, version 0
    esperado << "l" << std::uint8_t{1} << std::int32_t{0};
    // The light's transform was not set above, so these sixteen floats are its default, the
    // identity.
    for (float f : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}) esperado << f;
    esperado << 16.0f;
    for (float f : {17, 18, 19, 20, 21, 22, 23, 24, 25}) esperado << f;
    esperado << std::uint8_t{1} << std::uint8_t{0};
    for (float f : {26, 27, 28, 29, 30, 31, 32}) esperado << f;
    esperado << std::int32_t{33};

    TempDir dir;
    GmtLoaderBin(modelo, ruta(dir, "capas.gmt"));
    // The comparison is made after decompression, so it does not depend on how the encoder packs
    // the same body.
    EXPECT_EQ(cuevora::test::decodificarConLiblzma(cuevora::test::leerBytes(ruta(dir, "capas.gmt"))), esperado);
}

TEST(GmtLoaderBin, OlderMaterialAndMapLayouts) {
    ByteVector cuerpo;
    cuerpo << std::uint32_t{2};
    // Two materials that differ in opacity alone: 0.5 has to come out transparent and 1.0 opaque,
    // although neither record has a byte that says so.
    for (float opacidad : {0.5f, 1.0f}) {
        // Version 1: no transparent byte; it follows from the opacity.
        cuerpo << std::int32_t{1} << "old" << std::int32_t{0} << "";
        // Twelve floats are three colours of three components, then shine, strength and emission.
        for (int i = 0; i < 12; ++i) cuerpo << 0.0f;
        cuerpo << opacidad << std::uint8_t{0} << 100.0f << 0.0f << 0.0f;
        cuerpo << std::uint32_t{2};
        // Map of version 1 with the 28-byte layer field and no mipmaps byte.
        cuerpo << std::int32_t{1};
        const ByteVector viejo = mapaBytes("old.tga", 0, 1.0f);
        cuerpo.insert(cuerpo.end(), viejo.begin(), viejo.end());
        // The name ends at the first zero byte, giving "canal2". The "xy" after it stands for
        // leftover bytes in the fixed field, which must not reach the name.
        std::uint8_t campo[28] = {'c', 'a', 'n', 'a', 'l', '2', 0, 'x', 'y'};
        writeBytes(cuerpo, campo, sizeof campo);
        cuerpo << std::int32_t{64} << std::int32_t{4};
        // Map of version 2 whose byte after the amount is not the marker: also the old field.
        cuerpo << std::int32_t{2};
        const ByteVector mixto = mapaBytes("mix.tga", 3, 0.5f);
        cuerpo.insert(cuerpo.end(), mixto.begin(), mixto.end());
        // The reader meets 'b', which is 98, where the marker 2 would stand, and so has to treat
        // that byte as the first letter of the field and not skip it.
        std::uint8_t campo2[28] = {'b', 'a', 's', 'e'};
        writeBytes(cuerpo, campo2, sizeof campo2);
        // Being version 2, this record does end with a mipmaps byte, and its 0 is read as false.
        cuerpo << std::int32_t{1} << std::int32_t{1} << std::uint8_t{0};
    }
    cuerpo << std::uint32_t{0} << std::uint32_t{0};

    TempDir dir;
    const GmtLoaderBin leido = leerCuerpo(dir, cuerpo);
    ASSERT_EQ(leido.materiales.size(), 2u);
    EXPECT_TRUE(leido.materiales[0].transparente);
    EXPECT_FALSE(leido.materiales[1].transparente);
    const GmtMapa& viejo = leido.materiales[0].mapas.at(0);
    EXPECT_EQ(viejo.bitmap, "old.tga");
    EXPECT_EQ(viejo.capaUV, "canal2");
    EXPECT_EQ(viejo.tamano, 64);
    EXPECT_EQ(viejo.tamanoMinimo, 4);
    // Version 1 has no byte for this, so the reader falls back to true.
    EXPECT_TRUE(viejo.mipmaps);
    const GmtMapa& mixto = leido.materiales[0].mapas.at(1);
    EXPECT_EQ(mixto.capaUV, "base");
    EXPECT_EQ(mixto.tipo, 3);
    EXPECT_FALSE(mixto.mipmaps);
}

TEST(GmtLoaderBin, OlderMeshLayouts) {
    // Version 0: neither vertex groups nor transform. Version 1: groups, no transform.
    ByteVector cuerpo;
    // No materials, then two meshes that differ in version and, for version 1, in the added group
    // block.
    cuerpo << std::uint32_t{0} << std::uint32_t{2};
    for (std::int32_t version : {0, 1}) {
        cuerpo << version << "old" << std::uint32_t{0} << "";
        cuerpo << std::uint32_t{3};
        for (int i = 0; i < 9; ++i) cuerpo << float(i);
        cuerpo << std::uint32_t{0};                                                       // layers
        cuerpo << std::uint32_t{1} << std::int32_t{0} << std::int32_t{1} << std::int32_t{2};  // one face
        for (int i = 0; i < 9; ++i) cuerpo << 0.0f;
        cuerpo << std::uint32_t{0};
        // The group block stands between faces and edges. If the reader expected it in version 0
        // as well, it would take the edge count for a group count and lose its place in the body.
        if (version == 1) cuerpo << std::uint32_t{1} << std::int32_t{1} << std::uint32_t{1} << std::int32_t{4} << 0.5f << "g";
        cuerpo << std::uint32_t{1} << std::int32_t{0} << std::int32_t{2};  // edges
    }
    cuerpo << std::uint32_t{0};

    TempDir dir;
    const GmtLoaderBin leido = leerCuerpo(dir, cuerpo);
    ASSERT_EQ(leido.mallas.size(), 2u);
    for (const GmtObj& malla : leido.mallas) {
        EXPECT_EQ(malla.transformacion, GmtObj::kIdentidad);
        EXPECT_EQ(malla.aristas, (std::vector<std::array<std::int32_t, 2>>{{0, 2}}));
    }
    EXPECT_TRUE(leido.mallas[0].gruposVertice.empty());
    // Fatal, so that the at(1) on the next line is not reached without the key.
    ASSERT_EQ(leido.mallas[1].gruposVertice.count(1), 1u);
    EXPECT_EQ(leido.mallas[1].gruposVertice.at(1).at(0).grupo, 4);
}

// A light name of 60 characters comes back as its first 49, so a model with longer light names
// does not compare equal after a round trip.
TEST(GmtLoaderBin, LongLightNameReadsBackCut) {
    TempDir dir;
    ModeloPrueba modelo;
    modelo.luces.resize(1);
    modelo.luces[0].nombre = std::string(60, 'n');
    GmtLoaderBin(modelo, ruta(dir, "luz.gmt"));
    EXPECT_EQ(GmtLoaderBin(ruta(dir, "luz.gmt")).luces.at(0).nombre, std::string(49, 'n'));
}

// Two ways to fail: the folder of the target is missing, or the target itself cannot be replaced.
// The first also fixes the exact message, including its final line break.
TEST(GmtLoaderBin, WriteFailureLeavesTargetAsItWas) {
    TempDir dir;
    const ModeloPrueba modelo = cuevora::test::modeloCompleto();
    const std::string sinCarpeta = ruta(dir, "no/such/folder/m.gmt");
    try {
        GmtLoaderBin(modelo, sinCarpeta);
        FAIL() << "expected a write error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Error writing to file " + sinCarpeta + "\n");
    }
    // A target that cannot be replaced (a folder) stays, and no temporary file is left over.
    std::filesystem::create_directory(dir.path() / "carpeta.gmt");
    // The target must survive a failed replacement, and the temporary file, looked for under the
    // target's name plus ".tmp", must be gone.
    EXPECT_THROW(GmtLoaderBin(modelo, ruta(dir, "carpeta.gmt")), ModelFileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "carpeta.gmt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "carpeta.gmt.tmp"));
}

TEST(GmtLoaderBin, DamagedFilesAreLoadFailuresWithTheirCode) {
    TempDir dir;
    const ModeloPrueba modelo = cuevora::test::modeloCompleto();
    GmtLoaderBin(modelo, ruta(dir, "bueno.gmt"));
    const ByteVector bueno = cuevora::test::leerBytes(ruta(dir, "bueno.gmt"));

    struct Caso {
        const char* nombre;
        ByteVector bytes;
        int codigo;
        const char* texto;
    };
    ByteVector propiedades = bueno;
    // Byte 8 is the first property byte. The highest valid value is (4 * 5 + 4) * 9 + 8 = 224, so
    // 255 cannot be split into legal settings.
    propiedades[8] = 0xFF;  // lc/lp/pb out of range
    ByteVector enorme = bueno;
    // Byte 3 is the top byte of the low half of the size, so the claim becomes at least 0x7F000000
    // bytes. It has to be refused from the header, as the expected text "size" shows.
    enorme[3] = 0x7F;  // about 2 GiB claimed
    ByteVector corto = bueno;  // body claimed three bytes shorter than its records
    // The true size is rebuilt from three bytes, which is enough for a body below 16 MiB. The loop
    // then stores that size less three, lowest byte first.
    const std::uint32_t real = std::uint32_t(bueno[0]) | std::uint32_t(bueno[1]) << 8 | std::uint32_t(bueno[2]) << 16;
    for (int i = 0; i < 3; ++i) corto[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((real - 3) >> (8 * i));
    // The code tells the stage: 6 for missing input, 4 for bad properties, 1 for the size, 0 for
    // records that do not fit. The 10-byte case ends inside the 13-byte header. In the last case
    // the stream decodes and the failure comes from the records.
    const Caso casos[] = {
        {"header only", ByteVector(bueno.begin(), bueno.begin() + 10), 6, "truncated"},
        {"stream cut", ByteVector(bueno.begin(), bueno.end() - 5), 6, "truncated"},
        {"bad properties", propiedades, 4, "properties"},
        {"absurd size", enorme, 1, "size"},
        {"body shorter than its records", corto, 0, "Damaged model file"},
    };
    for (const Caso& caso : casos) {
        cuevora::test::escribirBytes(ruta(dir, "malo.gmt"), caso.bytes);
        try {
            GmtLoaderBin leido(ruta(dir, "malo.gmt"));
            ADD_FAILURE() << caso.nombre << ": loaded";
        } catch (const ModelFileError& error) {
            EXPECT_EQ(error.code(), caso.codigo) << caso.nombre << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(caso.texto), std::string::npos) << caso.nombre << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("malo.gmt"), std::string::npos) << caso.nombre;
        }
    }
    EXPECT_THROW(GmtLoaderBin(ruta(dir, "ausente.gmt")), ModelFileError);
}

TEST(GmtLoaderBin, InconsistentBodiesAreRefused) {
    // Starts from a fresh complete model for each call and changes its first mesh before
    // serializing, so a body carries one fault and earlier cases leave no trace in it.
    auto conMalla = [](auto cambiar) {
        ModeloPrueba modelo = cuevora::test::modeloCompleto();
        cambiar(modelo.mallas[0]);
        return cuerpoDe(modelo);
    };
    ByteVector version3;
    // One above the version that is written now. A record from a newer layout must be refused,
    // since its fields cannot be placed.
    version3 << std::uint32_t{1} << std::int32_t{3};
    GmtMaterial().serialize(version3);
    version3 << std::uint32_t{0} << std::uint32_t{0};
    ByteVector sobrante = cuerpoDe(cuevora::test::modeloCompleto());
    // The records before this byte are complete and valid, so the refusal can come only from
    // checking that the whole body was used.
    sobrante.push_back(0);
    ByteVector cuentaEnorme;
    // No materials, then one mesh that stops at its vertex count, 4294967280. The expected
    // "truncated" means the count is held against the bytes that remain and not used to reserve
    // memory first.
    cuentaEnorme << std::uint32_t{0} << std::uint32_t{1} << std::int32_t{2} << "m" << std::uint32_t{0} << ""
                 << std::uint32_t{0xFFFFFFF0u};  // vertex count far beyond the body
    // The grouped-vertex case adds key 4 with an empty list, so the vertex index must be checked
    // even when no entry follows it. The face cases cover both ends of the range, too high and
    // negative.
    esperarRechazados({
        {"face vertex", conMalla([](GmtObj& m) { m.caras[0].vertices[2] = 4; }), "face 0 vertex 4"},
        {"negative face vertex", conMalla([](GmtObj& m) { m.caras[1].vertices[0] = -1; }), "vertex -1"},
        {"texture coordinate", conMalla([](GmtObj& m) { m.caras[0].carasTextura[1][0] = 1; }), "texture coordinate 1"},
        {"texture faces beyond layers", conMalla([](GmtObj& m) { m.caras[0].carasTextura.push_back({0, 0, 0}); }), "more texture faces"},
        {"edge", conMalla([](GmtObj& m) { m.aristas[1][1] = 9; }), "edge vertex 9"},
        {"grouped vertex", conMalla([](GmtObj& m) { m.gruposVertice[4] = {}; }), "grouped vertex 4"},
        {"material reference", conMalla([](GmtObj& m) { m.materiales.push_back(2); }), "material reference 2"},
        {"unknown record version", version3, "version 3"},
        {"trailing bytes", sobrante, "bytes left"},
        {"count beyond the body", cuentaEnorme, "truncated"},
    });
}

// What a model may hold is bounded whatever the file claims: a cache that decompresses to
// millions of tiny records is refused while it is read, with an error naming the limit.
TEST(GmtLoaderBin, ModelsBeyondTheLimitsAreRefusedWhileRead) {
    // One record more than allowed, 65537 against 65536. The messages expected below spell these
    // numbers out, so changing a limit means changing the texts as well.
    ModeloPrueba muchas;
    muchas.mallas.resize(limites_modelo::kMaxRegistros + 1);
    ModeloPrueba materiales;
    materiales.materiales.resize(limites_modelo::kMaxRegistros + 1);
    ModeloPrueba aristas;  // two meshes, each within the limit, together beyond it
    aristas.mallas.resize(2);
    // Each mesh gets 2097152 / 2 + 1 = 1048577 edges, within the limit alone, but the two add up
    // to 2097154. The count therefore has to run across meshes. These meshes have no vertices, so
    // the limit must also be reported before the edge indices are checked.
    for (GmtObj& m : aristas.mallas) m.aristas.assign(limites_modelo::kMaxElementos / 2 + 1, {0, 0});
    ModeloPrueba vertices;
    vertices.mallas.resize(1);
    // One vertex past the limit, with the bytes for all of them present, so the error must name
    // the limit and not a truncated body.
    vertices.mallas[0].vertices.assign(limites_modelo::kMaxElementos + 1, {});
    esperarRechazados({
        {"meshes", cuerpoDe(muchas), "List of 65537 records (at most 65536)"},
        {"materials", cuerpoDe(materiales), "List of 65537 records (at most 65536)"},
        {"edges over the meshes", cuerpoDe(aristas), "holds more than 2097152 edges"},
        {"vertices of one mesh", cuerpoDe(vertices), "mesh list of 2097153 elements"},
    });
}
