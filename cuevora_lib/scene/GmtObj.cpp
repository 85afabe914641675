#include "scene/GmtObj.h"

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "scene/LimitesModelo.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

// Least bytes each list element takes in the file: a count larger than the bytes left is
// refused before anything is allocated.
constexpr std::size_t kBytesVertice = 12;
constexpr std::size_t kBytesCapa = 2 + 4 + 4;
constexpr std::size_t kBytesCoordenada = 8;
constexpr std::size_t kBytesCara = 12 + 36 + 4;
constexpr std::size_t kBytesCaraTextura = 12;
constexpr std::size_t kBytesVerticeAgrupado = 4 + 4;
constexpr std::size_t kBytesEntradaGrupo = 4 + 4 + 2;
constexpr std::size_t kBytesArista = 8;

void writeCount(ByteVector& out, std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max()) throw BadRecord("list too long to write");
    writeValue(out, static_cast<std::uint32_t>(count));
}

// Reads a list count and checks that so many elements of at least `itemBytes` fit, and that
// they stay within what a model may hold.
std::uint32_t readCount(ByteCursor& cursor, std::size_t itemBytes) {
    const auto count = cursor.read<std::uint32_t>();
    if (count > limites_modelo::kMaxElementos)
        throw BadRecord("mesh list of " + std::to_string(count) + " elements (at most " +
                        std::to_string(limites_modelo::kMaxElementos) + ")");
    cursor.requireItems(count, itemBytes);
    return count;
}

}  // namespace

const std::shared_ptr<const std::string>& nombreGrupoVacio() {
    static const auto vacio = std::make_shared<const std::string>();
    return vacio;
}

GmtObj::GmtObj() : Serializable(kVersionActual) {}

ByteVector& GmtObj::serialize(ByteVector& out) const {
    escribirCadenaU16(out, nombre);
    serializeIntList(out, materiales);
    escribirCadenaU16(out, superficie);

    writeCount(out, vertices.size());
    for (const auto& vertex : vertices) writeArray(out, vertex);

    writeCount(out, capasUV.size());
    for (const CapaUV& capa : capasUV) {
        escribirCadenaU16(out, capa.nombre);
        writeValue(out, capa.canal);
        writeCount(out, capa.coordenadas.size());
        for (const auto& uv : capa.coordenadas) writeArray(out, uv);
    }

    writeCount(out, caras.size());
    for (const Cara& cara : caras) {
        writeArray(out, cara.vertices);
        for (const auto& normal : cara.normales) writeArray(out, normal);
        writeCount(out, cara.carasTextura.size());
        for (const auto& triple : cara.carasTextura) writeArray(out, triple);
    }

    writeCount(out, gruposVertice.size());
    for (const auto& [vertice, entradas] : gruposVertice) {
        writeValue(out, vertice);
        writeCount(out, entradas.size());
        for (const EntradaGrupo& entrada : entradas) {
            writeValue(out, entrada.grupo);
            writeValue(out, entrada.peso);
            escribirCadenaU16(out, *entrada.nombre);
        }
    }

    writeArray(out, transformacion);

    writeCount(out, aristas.size());
    for (const auto& arista : aristas) writeArray(out, arista);
    return out;
}

ByteCursor& GmtObj::deserialize(ByteCursor& cursor) {
    if (version < 0 || version > kVersionActual)
        throw BadRecord("unsupported mesh record version " + std::to_string(version));
    nombre = leerCadenaU16(cursor);
    materiales = deserializeIntList(cursor);
    superficie = leerCadenaU16(cursor);

    vertices.assign(readCount(cursor, kBytesVertice), {});
    for (auto& vertex : vertices) readArray(cursor, vertex);

    capasUV.assign(readCount(cursor, kBytesCapa), {});
    for (CapaUV& capa : capasUV) {
        capa.nombre = leerCadenaU16(cursor);
        capa.canal = cursor.read<std::int32_t>();
        capa.coordenadas.assign(readCount(cursor, kBytesCoordenada), {});
        for (auto& uv : capa.coordenadas) readArray(cursor, uv);
    }

    caras.assign(readCount(cursor, kBytesCara), {});
    for (Cara& cara : caras) {
        readArray(cursor, cara.vertices);
        for (auto& normal : cara.normales) readArray(cursor, normal);
        cara.carasTextura.assign(readCount(cursor, kBytesCaraTextura), {});
        for (auto& triple : cara.carasTextura) readArray(cursor, triple);
    }

    gruposVertice.clear();
    if (version >= 1) {
        // Every entry writes its group's name; entries read with one name share one text.
        std::map<std::string, std::shared_ptr<const std::string>, std::less<>> nombres;
        const std::uint32_t agrupados = readCount(cursor, kBytesVerticeAgrupado);
        for (std::uint32_t i = 0; i < agrupados; ++i) {
            const auto vertice = cursor.read<std::int32_t>();
            std::vector<EntradaGrupo> entradas(readCount(cursor, kBytesEntradaGrupo));
            for (EntradaGrupo& entrada : entradas) {
                entrada.grupo = cursor.read<std::int32_t>();
                entrada.peso = cursor.read<float>();
                std::string nombre = leerCadenaU16(cursor);
                auto& compartido = nombres[nombre];
                if (!compartido) compartido = std::make_shared<const std::string>(std::move(nombre));
                entrada.nombre = compartido;
            }
            gruposVertice[vertice] = std::move(entradas);
        }
    }

    if (version >= 2) readArray(cursor, transformacion);
    else transformacion = kIdentidad;

    aristas.assign(readCount(cursor, kBytesArista), {});
    for (auto& arista : aristas) readArray(cursor, arista);
    return cursor;
}
