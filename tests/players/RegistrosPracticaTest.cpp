// Practice records: the summaries the drill screens read, the records file (its body, the ids
// of tables and cloths, the older body without attempt counters), files of other players and
// versions, numbered copies, and files that are damaged on purpose.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "foundation/AesCipher.h"
#include "foundation/Backups.h"
#include "foundation/BinaryFields.h"
#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/StorageKey.h"
#include "foundation/TextUtils.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "scene/LzmaCodec.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// A body written by hand: version, identifier, table ids, cloth ids, drills.
struct Cuerpo {
    ByteVector b;
    Cuerpo& i32(std::int32_t v) { writeValue(b, v); return *this; }
    Cuerpo& u32(std::uint32_t v) { writeValue(b, v); return *this; }
    Cuerpo& str(const std::string& s) { escribirCadenaU16(b, s); return *this; }
    Cuerpo& resultado(std::int32_t puntos, std::int64_t fin, std::uint8_t completado = 0) {
        writeValue(b, fin - 1000);
        writeValue(b, fin);
        i32(1).i32(1).i32(puntos);
        writeValue(b, completado);
        return *this;
    }
};

/// The file content of `cuerpo`: compressed, enciphered under `clave` behind a random IV.
ByteVector archivoDe(const ByteVector& cuerpo, const std::array<std::uint8_t, 32>& clave) {
    const ByteVector bloque = LzmaCodec::compress(cuerpo);
    return encryptWithRandomIv(bloque.data(), static_cast<int>(bloque.size()), clave.data()).bytes;
}

std::array<std::uint8_t, 32> claveDelJuego() {
    std::array<std::uint8_t, 32> k{};
    buildStorageKey(k);
    return k;
}

class RegistrosPractica : public ::testing::Test {
protected:
    fs::path archivo() const { return dir.path() / "ana_records.dat"; }
    std::unique_ptr<PlayerStatsRepositoryLocal> almacen(const std::string& id = "Ana_offline") const {
        return std::make_unique<PlayerStatsRepositoryLocal>(id, utf8ToWide(archivo().string()));
    }
    void escribir(const ByteVector& bytes, const fs::path& ruta) const {
        dir.write(ruta.filename().string(), std::string(bytes.begin(), bytes.end()));
    }
    void escribirCuerpo(const ByteVector& cuerpo) const { escribir(archivoDe(cuerpo, claveDelJuego()), archivo()); }
    /// The body of the records file at `ruta`, deciphered and decompressed.
    static ByteVector cuerpoDe(const fs::path& ruta) {
        ByteVector plano;
        EXPECT_GT(readDataFileBytes(utf8ToWide(ruta.string()), plano), 0);
        return LzmaCodec::decompress(plano.data(), plano.size());
    }
    static ParametrosResultado resultado(std::int32_t puntos, std::int64_t fin, const std::string& mesa = "T1",
                                         const std::string& tapete = "C1") {
        ParametrosResultado p;
        p.puntuacion = puntos;
        p.completado = 0x101;  // only the low byte is kept
        p.inicio = fin - 5000;
        p.fin = fin;
        p.mesa = mesa;
        p.tapete = tapete;
        return p;
    }
    std::size_t copias() const {
        return listBackups(utf8ToWide(dir.path().string()), L"ana_records.dat").size();
    }

    cuevora::test::TempDir dir;
};

TEST_F(RegistrosPractica, AMissingFileGivesZerosAndTheFirstAttemptWritesVersionTwo) {
    auto a = almacen();
    EXPECT_EQ(a->leerTabla("Drill"), ResumenTabla());
    EXPECT_TRUE(a->estaCargado());
    EXPECT_FALSE(fs::exists(archivo()));

    a->registrarIntento("Drill");
    Cuerpo esperado;
    esperado.i32(2).str("Ana_offline").u32(0).u32(0).u32(1).str("Drill").i32(1).u32(0);
    EXPECT_EQ(cuerpoDe(archivo()), esperado.b);
    EXPECT_EQ(copias(), 0u);
    // Another store of the same player reads it back.
    EXPECT_EQ(almacen()->leerTabla("Drill").intentos, 1);
}

TEST_F(RegistrosPractica, SummariesOfResults) {
    auto a = almacen();
    for (auto [p, fin] : {std::pair{0, 100}, {5, 200}, {5, 300}, {3, 400}}) ASSERT_TRUE(a->agregarResultado("A", resultado(p, fin)));
    const ResumenTabla r = a->leerTabla("A");
    EXPECT_EQ(r.mejorPuntuacion, 5);
    EXPECT_EQ(r.tiempoMejor, 200);
    EXPECT_EQ(r.vecesCompletado, 4);
    EXPECT_EQ(r.intentos, 4);

    for (auto [p, fin] : {std::pair{-3, 100}, {-1, 200}}) a->agregarResultado("B", resultado(p, fin));
    EXPECT_EQ(a->leerTabla("B").mejorPuntuacion, 0);
    EXPECT_EQ(a->leerTabla("B").tiempoMejor, 0);

    // A counter of 2 with 3 results reports 3 attempts; a larger counter itself.
    a->registrarIntento("C");
    a->registrarIntento("C");
    for (int i = 0; i < 3; ++i) a->agregarResultado("C", resultado(1, 10));
    EXPECT_EQ(a->leerTabla("C").intentos, 3);
    for (int i = 0; i < 2; ++i) a->registrarIntento("C");
    EXPECT_EQ(a->leerTabla("C").intentos, 4);

    // All of it comes back from the file.
    auto b = almacen();
    EXPECT_EQ(b->leerTabla("A"), r);
    EXPECT_EQ(b->getTabla("C").resultados, a->getTabla("C").resultados);
}

TEST_F(RegistrosPractica, TablesAndClothsGetIdsFromOne) {
    auto a = almacen();
    a->agregarResultado("A", resultado(1, 1, "T1", "C1"));
    a->agregarResultado("A", resultado(1, 2, "T2", "C1"));
    a->agregarResultado("B", resultado(1, 3, "T1", "C2"));
    const auto t = a->getTabla("A").resultados;
    EXPECT_EQ(t[0].idMesa, 1);
    EXPECT_EQ(t[0].idTapete, 1);
    EXPECT_EQ(t[1].idMesa, 2);
    EXPECT_EQ(t[1].idTapete, 1);
    EXPECT_EQ(t[0].completado, 1);
    const auto u = a->getTabla("B").resultados;
    EXPECT_EQ(u[0].idMesa, 1);
    EXPECT_EQ(u[0].idTapete, 2);
    // The body lists the ids in the order of their identifiers.
    Cuerpo esperado;
    esperado.i32(2).str("Ana_offline").u32(2).i32(1).str("T1").i32(2).str("T2").u32(2).i32(1).str("C1").i32(2).str("C2");
    const ByteVector cuerpo = cuerpoDe(archivo());
    EXPECT_EQ(ByteVector(cuerpo.begin(), cuerpo.begin() + static_cast<long>(esperado.b.size())), esperado.b);
}

TEST_F(RegistrosPractica, AVersionOneFileLoadsAndIsWrittenBackAsVersionTwo) {
    Cuerpo v1;
    v1.i32(1).str("Ana_offline").u32(1).i32(1).str("T1").u32(1).i32(1).str("C1").u32(1).str("Drill").u32(4);
    for (int i = 1; i <= 4; ++i) v1.resultado(i, i * 100);
    escribirCuerpo(v1.b);
    auto a = almacen();
    EXPECT_EQ(a->leerTabla("Drill").intentos, 4);
    EXPECT_EQ(a->getTabla("Drill").intentos, 4);
    EXPECT_EQ(a->leerTabla("Drill").tiempoMejor, 400);
    a->registrarIntento("Drill");
    const ByteVector cuerpo = cuerpoDe(archivo());
    ByteCursor c(cuerpo.data(), cuerpo.size());
    EXPECT_EQ(c.read<std::int32_t>(), 2);
    EXPECT_EQ(almacen()->getTabla("Drill").intentos, 5);
    EXPECT_EQ(almacen()->getTabla("Drill").resultados.size(), 4u);
}

TEST_F(RegistrosPractica, AnotherPlayersFileIsReplacedAndKeptAsACopy) {
    auto suyo = almacen("3_online");
    suyo->registrarIntento("Drill");
    const std::string antes = cuevora::test::readFile(archivo());

    auto mio = almacen("5_online");
    EXPECT_EQ(mio->leerTabla("Drill"), ResumenTabla());
    EXPECT_FALSE(mio->estaCargado());  // looked at again on the next use
    mio->registrarIntento("Other");
    EXPECT_EQ(almacen("5_online")->leerTabla("Other").intentos, 1);
    EXPECT_EQ(almacen("5_online")->leerTabla("Drill").intentos, 0);
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "ana_records.dat.1"), antes);

    // A later version is not read either.
    Cuerpo v3;
    v3.i32(3).str("Ana_offline").u32(0).u32(0).u32(0);
    escribirCuerpo(v3.b);
    auto a = almacen();
    a->leerTabla("x");
    EXPECT_FALSE(a->estaCargado());
}

TEST_F(RegistrosPractica, NumberedCopiesOfTheRecordsFile) {
    // A file of one byte is replaced without a copy.
    dir.write("ana_records.dat", "x");
    auto a = almacen();
    a->registrarIntento("Drill");  // the byte does not decipher: an empty store
    EXPECT_EQ(copias(), 0u);
    EXPECT_EQ(almacen()->leerTabla("Drill").intentos, 1);

    // Each later write keeps the file before it; the 21st copy drops the oldest.
    for (int i = 2; i <= 22; ++i) a->registrarIntento("Drill");
    EXPECT_EQ(copias(), 20u);
    const auto copia = [&](int n) {
        return PlayerStatsRepositoryLocal("Ana_offline", utf8ToWide((dir.path() / ("ana_records.dat." + std::to_string(n))).string()))
            .leerTabla("Drill")
            .intentos;
    };
    EXPECT_EQ(copia(1), 21);
    EXPECT_EQ(copia(20), 2);
}

TEST_F(RegistrosPractica, DamagedFilesGiveAnEmptyStoreMarkedLoaded) {
    Cuerpo bueno;
    bueno.i32(2).str("Ana_offline").u32(0).u32(0).u32(1).str("Drill").i32(7).u32(0);
    std::array<std::uint8_t, 32> otra = claveDelJuego();
    otra[0] ^= 0x5A;
    const ByteVector valido = archivoDe(bueno.b, claveDelJuego());

    struct Caso { const char* que; ByteVector bytes; };
    std::vector<Caso> casos;
    casos.push_back({"another key", archivoDe(bueno.b, otra)});
    ByteVector relleno = valido;
    // The last padding byte, flipped through the block before it (the chaining XORs it in):
    // a pad of 1 to 16 becomes 239 or more, which never checks. (Flipping the last block itself
    // would garble it and leave a valid pad one time in about 256.)
    relleno[relleno.size() - 17] ^= 0xFF;
    casos.push_back({"bad padding", relleno});
    casos.push_back({"not whole blocks", ByteVector(valido.begin(), valido.end() - 3)});
    casos.push_back({"only the IV", ByteVector(valido.begin(), valido.begin() + 16)});
    {
        ByteVector bloque = LzmaCodec::compress(bueno.b);
        for (std::size_t i = 13; i < bloque.size(); ++i) bloque[i] ^= 0xA5;
        const auto k = claveDelJuego();
        casos.push_back({"corrupt stream", encryptWithRandomIv(bloque.data(), static_cast<int>(bloque.size()), k.data()).bytes});
        ByteVector largo = LzmaCodec::compress(bueno.b);
        const std::uint64_t enorme = 1ull << 40;
        std::memcpy(largo.data(), &enorme, 8);
        casos.push_back({"huge body", encryptWithRandomIv(largo.data(), static_cast<int>(largo.size()), k.data()).bytes});
        ByteVector grande = LzmaCodec::compress(bueno.b);
        const std::uint64_t sesentaCinco = 65ull << 20;
        std::memcpy(grande.data(), &sesentaCinco, 8);
        casos.push_back({"body over 64 MiB", encryptWithRandomIv(grande.data(), static_cast<int>(grande.size()), k.data()).bytes});
    }
    for (const Caso& caso : casos) {
        escribir(caso.bytes, archivo());
        auto a = almacen();
        EXPECT_EQ(a->leerTabla("Drill"), ResumenTabla()) << caso.que;
        EXPECT_TRUE(a->estaCargado()) << caso.que;
    }

    // A last drill announcing more results than the body holds: the drills before it load.
    Cuerpo corto;
    corto.i32(2).str("Ana_offline").u32(0).u32(0).u32(2).str("A").i32(3).u32(1).resultado(9, 50);
    corto.str("B").i32(1).u32(1000).resultado(4, 60);
    escribirCuerpo(corto.b);
    auto a = almacen();
    EXPECT_EQ(a->leerTabla("A").mejorPuntuacion, 9);
    EXPECT_EQ(a->leerTabla("B"), ResumenTabla());
    EXPECT_TRUE(a->estaCargado());
}

TEST_F(RegistrosPractica, AFailedWriteKeepsTheChangeAndNoTruncatedFile) {
    auto a = almacen();
    a->registrarIntento("Drill");
    const std::string antes = cuevora::test::readFile(archivo());
    int intentos = 0;
    a->setEscritor([&intentos](const fs::path&, std::string_view) {
        ++intentos;
        return false;
    });
    EXPECT_FALSE(a->agregarResultado("Drill", resultado(3, 10)));
    EXPECT_EQ(intentos, 1);
    EXPECT_EQ(a->getTabla("Drill").resultados.size(), 1u);
    EXPECT_EQ(cuevora::test::readFile(archivo()), antes);
    // The next write that works stores it.
    a->setEscritor([](const fs::path& p, std::string_view b) { return replaceFileContents(p, b); });
    EXPECT_TRUE(a->guardarDeNuevo());
    EXPECT_EQ(almacen()->getTabla("Drill").resultados.size(), 1u);
}

}  // namespace
