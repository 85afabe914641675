// A player's practice records: for every drill (named by its rule set's identifier) the number
// of attempts and the results, each with its score, whether it completed the drill, its start
// and end, and the table and cloth it was played on. Kept in memory and in a records file
// beside the player's profile, rewritten whole on every change: a 16-byte random IV and the
// AES-256-CBC ciphertext (storage key) of an LZMA container (8-byte body length, 5 property
// bytes, raw stream) of the body. The body (version 2) holds the owner's identifier, the table
// and cloth identifiers as small ids, and the drills; versions 0 and 1 lack the attempt
// counter and are read too.
//
// A file that belongs to another player or to a later version is not read (the store stays
// unloaded, so the file is looked at again); the next change replaces it, after the usual
// numbered copy. A file that does not decipher, decompress or parse gives what could be read
// and counts as loaded. Writes go to a temporary file renamed over the records file, so a
// failed write never leaves a truncated one; the change stays in memory for the next write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ByteVector.h"
#include "players/ParametrosResultado.h"

class ByteCursor;

/// One result of a drill.
struct ResultadoIntento {
    std::int32_t puntuacion = 0;  ///< score
    std::uint8_t completado = 0;  ///< non-zero when the attempt completed the drill
    std::int64_t inicio = 0;      ///< start, milliseconds since 1970-01-01
    std::int64_t fin = 0;         ///< end, milliseconds since 1970-01-01
    std::int32_t idMesa = 0;      ///< the table's id in the table ids
    std::int32_t idTapete = 0;    ///< the cloth's id in the cloth ids

    bool operator==(const ResultadoIntento&) const = default;
};

/// The attempts and results of one drill.
struct TablaIntentos {
    std::int32_t intentos = 0;                 ///< attempts counted
    std::vector<ResultadoIntento> resultados;  ///< in the order added
};

/// The summary of one drill the drill screens show.
struct ResumenTabla {
    std::int32_t mejorPuntuacion = 0;  ///< best score above 0; 0 when none
    std::int32_t vecesCompletado = 0;  ///< results that completed the drill
    std::int32_t intentos = 0;         ///< the counter, or the number of results when larger
    std::int64_t tiempoMejor = 0;      ///< the end of the best result; 0 when none

    bool operator==(const ResumenTabla&) const = default;
};

class PlayerStatsRepositoryLocal {
public:
    /// Version of the body this program writes.
    static constexpr std::int32_t kVersion = 2;
    /// Numbered copies kept of the records file before it is rewritten.
    static constexpr unsigned kCopias = 20;
    /// Largest body a records file may state; a larger one is a damaged file.
    static constexpr std::uint64_t kMaxCuerpo = 64u << 20;
    /// Bytes of one result in the body.
    static constexpr std::size_t kTamanoResultado = 29;

    /// Writes the bytes to the file at the path; true when every byte is there.
    using Escritor = std::function<bool(const std::filesystem::path&, std::string_view)>;

    /// The records of the player `identificador`, kept in `ruta` (empty: in memory only).
    PlayerStatsRepositoryLocal(std::string identificador, std::wstring ruta);

    /// Whose records these are ("<uid>_online" or "<nickname>_offline").
    const std::string& getIdentificador() const { return identificador; }
    /// The records file; empty when the player has no profile file.
    const std::wstring& getRuta() const { return ruta; }

    /// The summary of the drill `reglas`; all zero when it has no records.
    ResumenTabla leerTabla(const std::string& reglas);
    /// One more attempt of the drill `reglas`, then the file is written (its answer dropped).
    void registrarIntento(const std::string& reglas);
    /// Appends one result to the drill `reglas` (the table and cloth named by their ids, new
    /// identifiers getting the next id) and writes the file; whether the file was written.
    /// Throws std::bad_alloc when compression runs out of memory.
    bool agregarResultado(const std::string& reglas, const ParametrosResultado& parametros);
    /// Writes the file again (a write that failed is tried again so); whether it was written.
    bool guardarDeNuevo();

    /// Whether the file has been read (or found missing or unreadable).
    bool estaCargado();
    /// A copy of the drill `reglas` (empty when it has none), read from the file first.
    TablaIntentos getTabla(const std::string& reglas);

    /// Replaces the file writer (the default writes a temporary file and renames it over the
    /// target); for tests of failing disks.
    void setEscritor(Escritor escritor);

    /// The body this store would write now (version 2).
    ByteVector cuerpo();

private:
    bool cargar();
    bool guardar();
    void leerCuerpo(ByteCursor& cursor);
    ByteVector escribirCuerpo() const;
    static std::int32_t idDe(std::map<std::string, std::int32_t>& ids, const std::string& nombre);

    std::mutex cerrojo;
    bool cargado = false;
    bool ajeno = false;  ///< the file on disk belongs to another player or a later version
    std::map<std::string, TablaIntentos> tablas;
    std::map<std::string, std::int32_t> idsMesa;
    std::map<std::string, std::int32_t> idsTapete;
    std::string identificador;
    std::wstring ruta;
    Escritor escritor;
};
