// Practice records: adding one result to a player's store that already holds 10,000 results,
// on one core. Every change rewrites the whole records file (body built, LZMA-compressed,
// enciphered, written through a temporary file), and a drill waits for it on the Model thread;
// the aim is under 100 ms. Reported with the size of the file.
//
// Run in the optimised tree: scripts/bench.sh bench_registros.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>

#include "foundation/AesCipher.h"
#include "foundation/BinaryFields.h"
#include "foundation/FileHelpers.h"
#include "foundation/StorageKey.h"
#include "foundation/TextUtils.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "scene/LzmaCodec.h"
#include "support/TestSupport.h"

namespace {

constexpr int kResultados = 10'000;

ParametrosResultado resultado(int i) {
    ParametrosResultado p;
    p.puntuacion = (i * 37) % 1000;
    p.completado = i % 3 == 0;
    p.inicio = 1'700'000'000'000 + static_cast<std::int64_t>(i) * 60'000;
    p.fin = p.inicio + 45'000 + i % 7000;
    p.mesa = i % 2 ? "Halvorsen Classic 9ft" : "Halvorsen Snooker 12ft";
    p.tapete = "Valdora Tournament";
    return p;
}

void BM_AgregarResultado(benchmark::State& state) {
    cuevora::test::TempDir dir;
    const std::wstring ruta = utf8ToWide((dir.path() / "jugador_records.dat").string());
    {
        // The 10,000 results, spread over five drills: a version-2 body written as the store
        // writes it (one table and one cloth id), compressed, enciphered and stored once.
        ByteVector cuerpo;
        writeValue(cuerpo, std::int32_t{2});
        escribirCadenaU16(cuerpo, "Ana_offline");
        for (const char* nombre : {"Halvorsen Classic 9ft", "Valdora Tournament"}) {
            writeValue(cuerpo, std::uint32_t{1});
            writeValue(cuerpo, std::int32_t{1});
            escribirCadenaU16(cuerpo, nombre);
        }
        writeValue(cuerpo, std::uint32_t{5});
        for (int t = 0; t < 5; ++t) {
            escribirCadenaU16(cuerpo, "Drill " + std::to_string(t));
            writeValue(cuerpo, std::int32_t{kResultados / 5});
            writeValue(cuerpo, static_cast<std::uint32_t>(kResultados / 5));
            for (int i = t; i < kResultados; i += 5) {
                const ParametrosResultado p = resultado(i);
                writeValue(cuerpo, p.inicio);
                writeValue(cuerpo, p.fin);
                writeValue(cuerpo, std::int32_t{1});
                writeValue(cuerpo, std::int32_t{1});
                writeValue(cuerpo, p.puntuacion);
                writeValue(cuerpo, static_cast<std::uint8_t>(p.completado));
            }
        }
        const ByteVector bloque = LzmaCodec::compress(cuerpo, true);
        std::array<std::uint8_t, 32> clave{};
        buildStorageKey(clave);
        const EncryptionResult cifrado = encryptWithRandomIv(bloque.data(), static_cast<int>(bloque.size()), clave.data());
        replaceFileContents(dir.path() / "jugador_records.dat",
                            std::string_view(reinterpret_cast<const char*>(cifrado.bytes.data()), cifrado.bytes.size()));
    }
    // A store as the program has it: the file read on the first use, before the timing.
    PlayerStatsRepositoryLocal registros("Ana_offline", ruta);
    registros.leerTabla("Drill 0");
    int i = kResultados;
    for (auto _ : state) {
        if (!registros.agregarResultado("Drill 0", resultado(i++))) state.SkipWithError("not written");
    }
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(dir.path() / "jugador_records.dat")) / 1024.0;
    state.counters["results"] = i;
    if (registros.leerTabla("Drill 0").intentos < kResultados / 5) state.SkipWithError("records not read");
}
BENCHMARK(BM_AgregarResultado)->Unit(benchmark::kMillisecond);

}  // namespace
