#include "scene/GmtMaterial.h"

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RecordReading.h"
#include "scene/LimitesModelo.h"

namespace {

void writeColour(ByteVector& out, const std::array<float, 3>& colour) {
    for (float channel : colour) writeValue(out, channel);
}

void readColour(ByteCursor& cursor, std::array<float, 3>& colour) {
    for (float& channel : colour) channel = cursor.read<float>();
}

// Records older than version 2 carry no transparent flag; it follows from the opacity.
constexpr double kOpacidadOpaca = 0.99999999;

}  // namespace

GmtMaterial::GmtMaterial() : Serializable(kVersionActual) {}

ByteVector& GmtMaterial::serialize(ByteVector& out) const {
    escribirCadenaU16(out, nombre);
    writeValue(out, indice);
    escribirCadenaU16(out, shader);
    writeColour(out, ambiente);
    writeColour(out, difuso);
    writeColour(out, especular);
    writeValue(out, brillo);
    writeValue(out, fuerzaBrillo);
    writeValue(out, emision);
    writeValue(out, opacidad);
    writeValue(out, reflectante);
    writeValue(out, cantidadReflejo);
    writeValue(out, fresnel);
    writeValue(out, potenciaFresnel);
    writeValue(out, transparente);
    serializeEmbeddedList(out, mapas);
    return out;
}

ByteCursor& GmtMaterial::deserialize(ByteCursor& cursor) {
    if (version < 0 || version > kVersionActual)
        throw BadRecord("unsupported material record version " + std::to_string(version));
    nombre = leerCadenaU16(cursor);
    indice = cursor.read<std::int32_t>();
    shader = leerCadenaU16(cursor);
    readColour(cursor, ambiente);
    readColour(cursor, difuso);
    readColour(cursor, especular);
    brillo = cursor.read<float>();
    fuerzaBrillo = cursor.read<float>();
    emision = cursor.read<float>();
    opacidad = cursor.read<float>();
    reflectante = cursor.read<bool>();
    cantidadReflejo = cursor.read<float>();
    fresnel = cursor.read<float>();
    potenciaFresnel = cursor.read<float>();
    transparente = version >= 2 ? cursor.read<bool>() : double(opacidad) < kOpacidadOpaca;
    mapas = deserializeBoundedList<GmtMapa>(cursor, limites_modelo::kBytesMapa, limites_modelo::kMaxMapas);
    return cursor;
}
