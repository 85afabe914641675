#include "scene/GmtLuz.h"

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"

GmtLuz::GmtLuz() : Serializable(kVersionActual) {}

ByteVector& GmtLuz::serialize(ByteVector& out) const {
    escribirCadenaU16(out, nombre.substr(0, kMaxNombre));
    writeValue(out, dinamica);
    writeValue(out, tipo);
    writeArray(out, transformacion);
    writeValue(out, anguloRotacion);
    writeArray(out, ejeRotacion);
    writeArray(out, direccion);
    writeArray(out, posicion);
    writeValue(out, proyectaSombras);
    writeValue(out, activa);
    writeArray(out, color);
    writeValue(out, intensidad);
    writeValue(out, hotspot);
    writeValue(out, falloff);
    writeValue(out, distanciaObjetivo);
    writeValue(out, tamanoMapaSombras);
    return out;
}

ByteCursor& GmtLuz::deserialize(ByteCursor& cursor) {
    if (version != kVersionActual)
        throw BadRecord("unsupported light record version " + std::to_string(version));
    nombre = leerCadenaU16(cursor).substr(0, kMaxNombre);
    dinamica = cursor.read<bool>();
    tipo = cursor.read<std::int32_t>();
    readArray(cursor, transformacion);
    anguloRotacion = cursor.read<float>();
    readArray(cursor, ejeRotacion);
    readArray(cursor, direccion);
    readArray(cursor, posicion);
    proyectaSombras = cursor.read<bool>();
    activa = cursor.read<bool>();
    readArray(cursor, color);
    intensidad = cursor.read<float>();
    hotspot = cursor.read<float>();
    falloff = cursor.read<float>();
    distanciaObjetivo = cursor.read<float>();
    tamanoMapaSombras = cursor.read<std::int32_t>();
    return cursor;
}
