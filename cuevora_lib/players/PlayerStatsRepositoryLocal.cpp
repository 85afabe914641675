#include "players/PlayerStatsRepositoryLocal.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iostream>
#include <new>
#include <system_error>
#include <utility>

#include "foundation/AesCipher.h"
#include "foundation/Backups.h"
#include "foundation/BinaryFields.h"
#include "foundation/ByteCursor.h"
#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/StorageKey.h"
#include "foundation/TextUtils.h"
#include "platform/Paths.h"
#include "scene/LzmaCodec.h"

namespace {

using Guardia = std::lock_guard<std::mutex>;

// Bytes reserved for the body before it is built.
constexpr std::size_t kReservaCuerpo = 2u << 20;

ResultadoIntento leerResultado(ByteCursor& c) {
    ResultadoIntento r;
    r.inicio = c.read<std::int64_t>();
    r.fin = c.read<std::int64_t>();
    r.idMesa = c.read<std::int32_t>();
    r.idTapete = c.read<std::int32_t>();
    r.puntuacion = c.read<std::int32_t>();
    r.completado = c.read<std::uint8_t>();
    return r;
}

void escribirResultado(ByteVector& out, const ResultadoIntento& r) {
    writeValue(out, r.inicio);
    writeValue(out, r.fin);
    writeValue(out, r.idMesa);
    writeValue(out, r.idTapete);
    writeValue(out, r.puntuacion);
    writeValue(out, r.completado);
}

// Reads a map of identifiers to ids (count, then id and identifier per entry).
void leerIds(ByteCursor& c, std::map<std::string, std::int32_t>& ids) {
    const auto n = c.read<std::uint32_t>();
    c.requireItems(n, 4 + 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto id = c.read<std::int32_t>();
        ids[leerCadenaU16(c)] = id;
    }
}

void escribirIds(ByteVector& out, const std::map<std::string, std::int32_t>& ids) {
    writeValue(out, static_cast<std::uint32_t>(ids.size()));
    for (const auto& [nombre, id] : ids) {
        writeValue(out, id);
        escribirCadenaU16(out, nombre);
    }
}

}  // namespace

PlayerStatsRepositoryLocal::PlayerStatsRepositoryLocal(std::string identificador_, std::wstring ruta_)
    : identificador(std::move(identificador_)),
      ruta(std::move(ruta_)),
      escritor([](const std::filesystem::path& p, std::string_view b) { return replaceFileContents(p, b); }) {}

// ---- operations -------------------------------------------------------------------------------

ResumenTabla PlayerStatsRepositoryLocal::leerTabla(const std::string& reglas) {
    Guardia g(cerrojo);
    if (!cargado) cargar();
    ResumenTabla resumen;
    const auto it = tablas.find(reglas);
    if (it == tablas.end()) return resumen;
    const TablaIntentos& t = it->second;
    resumen.intentos = static_cast<std::int32_t>(
        std::max<std::uint32_t>(static_cast<std::uint32_t>(t.intentos), static_cast<std::uint32_t>(t.resultados.size())));
    for (const ResultadoIntento& r : t.resultados) {
        if (r.completado != 0) ++resumen.vecesCompletado;
        // Ties keep the earlier result; a score of 0 or less is never the best.
        if (r.puntuacion > resumen.mejorPuntuacion) {
            resumen.mejorPuntuacion = r.puntuacion;
            resumen.tiempoMejor = r.fin;
        }
    }
    return resumen;
}

void PlayerStatsRepositoryLocal::registrarIntento(const std::string& reglas) {
    Guardia g(cerrojo);
    if (!cargado) cargar();
    ++tablas[reglas].intentos;
    guardar();
}

bool PlayerStatsRepositoryLocal::agregarResultado(const std::string& reglas, const ParametrosResultado& p) {
    Guardia g(cerrojo);
    if (!cargado) cargar();
    ResultadoIntento r;
    r.puntuacion = p.puntuacion;
    r.completado = static_cast<std::uint8_t>(p.completado & 0xFF);
    r.inicio = p.inicio;
    r.fin = p.fin;
    r.idMesa = idDe(idsMesa, p.mesa);
    r.idTapete = idDe(idsTapete, p.tapete);
    tablas[reglas].resultados.push_back(r);
    return guardar();
}

bool PlayerStatsRepositoryLocal::guardarDeNuevo() {
    Guardia g(cerrojo);
    return guardar();
}

bool PlayerStatsRepositoryLocal::estaCargado() {
    Guardia g(cerrojo);
    return cargado;
}

TablaIntentos PlayerStatsRepositoryLocal::getTabla(const std::string& reglas) {
    Guardia g(cerrojo);
    if (!cargado) cargar();
    const auto it = tablas.find(reglas);
    return it == tablas.end() ? TablaIntentos() : it->second;
}

void PlayerStatsRepositoryLocal::setEscritor(Escritor nuevo) {
    Guardia g(cerrojo);
    escritor = std::move(nuevo);
}

ByteVector PlayerStatsRepositoryLocal::cuerpo() {
    Guardia g(cerrojo);
    return escribirCuerpo();
}

std::int32_t PlayerStatsRepositoryLocal::idDe(std::map<std::string, std::int32_t>& ids, const std::string& nombre) {
    const auto it = ids.find(nombre);
    if (it != ids.end()) return it->second;
    const auto id = static_cast<std::int32_t>(ids.size() + 1);
    ids.emplace(nombre, id);
    return id;
}

// ---- the file ---------------------------------------------------------------------------------

bool PlayerStatsRepositoryLocal::cargar() {
    if (ruta.empty()) {
        cargado = true;
        return true;
    }
    // 1. A missing or empty file: an empty store.
    std::error_code error;
    const std::filesystem::path nativa = platform::resolvePath(ruta);
    const auto tamano = std::filesystem::file_size(nativa, error);
    if (error || tamano == 0) {
        cargado = true;
        return true;
    }
    // 2. Decipher; a file that does not (or holds nothing past its IV) counts as read.
    ByteVector plano;
    if (readDataFileBytes(ruta, plano) <= 0) {
        cargado = true;
        return false;
    }
    try {
        // 3. The container: the stated length is checked whole (all eight bytes; the codec
        // reads the low four) against the records' bound before anything is decoded.
        ByteCursor cabecera(plano.data(), plano.size());
        const auto longitud = cabecera.read<std::uint64_t>();
        if (longitud > kMaxCuerpo) throw std::runtime_error("Records body too long");
        ByteVector cuerpoLeido = LzmaCodec::decompress(plano.data(), plano.size());
        std::fill(plano.begin(), plano.end(), std::uint8_t{0});
        ByteCursor c(cuerpoLeido.data(), cuerpoLeido.size());
        // 4. Version and owner: a later version or another player's file is left unread.
        const auto version = c.read<std::uint32_t>();
        if (version > static_cast<std::uint32_t>(kVersion)) {
            ajeno = true;
            return false;
        }
        if (leerCadenaU16(c) != identificador) {
            ajeno = true;
            return false;
        }
        // 5. Ids and drills; what was read before a failure stays.
        cargado = true;
        leerIds(c, idsMesa);
        leerIds(c, idsTapete);
        const auto n = c.read<std::uint32_t>();
        c.requireItems(n, 2 + 4);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::string reglas = leerCadenaU16(c);
            TablaIntentos t;
            if (version >= 2) t.intentos = c.read<std::int32_t>();
            const auto m = c.read<std::uint32_t>();
            c.requireItems(m, kTamanoResultado);
            t.resultados.reserve(m);
            for (std::uint32_t k = 0; k < m; ++k) t.resultados.push_back(leerResultado(c));
            if (version < 2) t.intentos = static_cast<std::int32_t>(m);
            tablas[reglas] = std::move(t);
        }
        std::fill(cuerpoLeido.begin(), cuerpoLeido.end(), std::uint8_t{0});
        return true;
    } catch (const std::exception& e) {
        // 6. A damaged file: what could be read counts as the records.
        std::fill(plano.begin(), plano.end(), std::uint8_t{0});
        anotarDiagnostico(std::string("Practice records ") + wideToUtf8(ruta) + " unreadable: " + e.what());
        cargado = true;
        return false;
    }
}

ByteVector PlayerStatsRepositoryLocal::escribirCuerpo() const {
    ByteVector out;
    out.reserve(kReservaCuerpo);
    writeValue(out, kVersion);
    escribirCadenaU16(out, identificador);
    escribirIds(out, idsMesa);
    escribirIds(out, idsTapete);
    writeValue(out, static_cast<std::uint32_t>(tablas.size()));
    for (const auto& [reglas, t] : tablas) {
        escribirCadenaU16(out, reglas);
        writeValue(out, t.intentos);
        writeValue(out, static_cast<std::uint32_t>(t.resultados.size()));
        for (const ResultadoIntento& r : t.resultados) escribirResultado(out, r);
    }
    return out;
}

bool PlayerStatsRepositoryLocal::guardar() {
    if (ruta.empty()) return false;
    // 1-2. The body, compressed (std::bad_alloc passes to the caller).
    ByteVector bloque;
    try {
        // A window as large as the body: the file is rewritten on every change.
        bloque = LzmaCodec::compress(escribirCuerpo(), true);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        anotarDiagnostico(std::string("Practice records ") + wideToUtf8(ruta) + " not compressed: " + e.what());
        return false;
    }
    // 3. Enciphered behind a random IV.
    std::array<std::uint8_t, 32> clave{};
    buildStorageKey(clave);
    const EncryptionResult cifrado = encryptWithRandomIv(bloque.data(), static_cast<int>(bloque.size()), clave.data());
    std::fill(clave.begin(), clave.end(), std::uint8_t{0});
    if (!cifrado.ok) return false;
    // 4. The old file kept as a numbered copy (not a file too small to hold records).
    const std::filesystem::path nativa = platform::resolvePath(ruta);
    if (ajeno) anotarDiagnostico("Practice records " + wideToUtf8(ruta) + " of another player or version replaced");
    backupFile(ruta, kCopias, [&nativa] {
        std::error_code error;
        const auto tamano = std::filesystem::file_size(nativa, error);
        return !error && tamano >= 2;
    });
    // 5. The new file whole or not at all.
    const bool escrito = escritor(nativa, std::string_view(reinterpret_cast<const char*>(cifrado.bytes.data()),
                                                           cifrado.bytes.size()));
    if (escrito) ajeno = false;
    return escrito;
}
