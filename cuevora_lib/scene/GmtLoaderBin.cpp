#include "scene/GmtLoaderBin.h"

#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/RecordReading.h"
#include "foundation/Serializable.h"
#include "platform/Paths.h"
#include "scene/LimitesModelo.h"
#include "scene/LzmaCodec.h"
#include "scene/ModelFileError.h"

#include <new>
#include <string_view>

namespace {

// The cache keeps a text as a 2-byte length and its bytes, and reads it back up to its first
// NUL: a text with a NUL, or too long for its length, would come back different. Such a model
// is not cached (it loads from its source every time) rather than cached changed.
void exigirTextoCacheable(const std::string& texto, const std::string& donde, const std::string& ruta) {
    if (texto.find('\0') != std::string::npos)
        throw ModelFileError("Model not cached in " + ruta + ": " + donde + " holds a NUL byte");
    if (texto.size() > 0xFFFF)
        throw ModelFileError("Model not cached in " + ruta + ": " + donde + " is longer than 65535 bytes");
}

void exigirTextosCacheables(const GmtLoader& modelo, const std::string& ruta) {
    for (const GmtMaterial& material : modelo.materiales) {
        const std::string donde = "material \"" + material.nombre.substr(0, material.nombre.find('\0')) + "\"";
        exigirTextoCacheable(material.nombre, donde, ruta);
        exigirTextoCacheable(material.shader, donde + " shader", ruta);
        for (const GmtMapa& mapa : material.mapas) {
            exigirTextoCacheable(mapa.bitmap, donde + " map", ruta);
            exigirTextoCacheable(mapa.capaUV, donde + " map layer", ruta);
        }
    }
    for (const GmtObj& malla : modelo.mallas) {
        const std::string donde = "mesh \"" + malla.nombre.substr(0, malla.nombre.find('\0')) + "\"";
        exigirTextoCacheable(malla.nombre, donde, ruta);
        exigirTextoCacheable(malla.superficie, donde + " surface", ruta);
        for (const GmtObj::CapaUV& capa : malla.capasUV) exigirTextoCacheable(capa.nombre, donde + " layer", ruta);
        for (const auto& grupo : malla.gruposVertice)
            for (const GmtObj::EntradaGrupo& entrada : grupo.second)
                exigirTextoCacheable(*entrada.nombre, donde + " vertex group", ruta);
    }
    for (const GmtLuz& luz : modelo.luces) exigirTextoCacheable(luz.nombre, "light", ruta);
}

}  // namespace

GmtLoaderBin::GmtLoaderBin(const std::string& ruta) {
    ByteVector fichero;
    if (readWholeFile(ruta, fichero) < 0) throw ModelFileError("Error reading model file " + ruta);
    ByteVector cuerpo;
    try {
        cuerpo = LzmaCodec::decompress(fichero.data(), fichero.size());
    } catch (const ModelFileError& error) {
        throw ModelFileError("Damaged model file " + ruta + ": " + error.what(), error.code());
    } catch (const std::bad_alloc&) {
        throw ModelFileError("Model file " + ruta + " needs more memory than there is");
    }
    leerCuerpo(cuerpo, ruta);
    validar(ruta);
}

GmtLoaderBin::GmtLoaderBin(const GmtLoader& fuente, const std::string& ruta) {
    exigirTextosCacheables(fuente, ruta);
    ByteVector cuerpo;
    serializeEmbeddedList(cuerpo, fuente.materiales);
    serializeEmbeddedList(cuerpo, fuente.mallas);
    serializeEmbeddedList(cuerpo, fuente.luces);
    const ByteVector fichero = LzmaCodec::compress(cuerpo);
    // Replaced whole or not at all, so two loaders caching the same model at once, or a write
    // cut short, never leave a damaged cache behind.
    const std::string_view bytes(reinterpret_cast<const char*>(fichero.data()), fichero.size());
    if (!replaceFileContents(platform::resolvePath(ruta), bytes)) throw ModelFileError("Error writing to file " + ruta + "\n");
}

void GmtLoaderBin::leerCuerpo(const ByteVector& cuerpo, const std::string& ruta) {
    namespace lm = limites_modelo;
    const auto vaciar = [this] {
        materiales = {};
        mallas = {};
        luces = {};
    };
    ByteCursor cursor(cuerpo);
    try {
        // The limits are checked as the lists are read, so a file claiming more never gets
        // the memory for it.
        lm::Totales totales;
        materiales = deserializeBoundedList<GmtMaterial>(cursor, lm::kBytesMaterial, lm::kMaxRegistros);
        mallas = deserializeBoundedList<GmtObj>(cursor, lm::kBytesMalla, lm::kMaxRegistros,
                                                [&](const GmtObj& malla) { totales.sumar(malla, ruta); });
        luces = deserializeBoundedList<GmtLuz>(cursor, lm::kBytesLuz, lm::kMaxRegistros);
        if (!cursor.atEnd())
            throw BadRecord(std::to_string(cursor.remaining()) + " bytes left after the last light");
    } catch (const BadRecord& error) {
        vaciar();
        throw ModelFileError("Damaged model file " + ruta + ": " + error.what());
    } catch (const std::bad_alloc&) {
        vaciar();
        throw ModelFileError("Model file " + ruta + " needs more memory than there is");
    } catch (...) {
        vaciar();
        throw;
    }
}
