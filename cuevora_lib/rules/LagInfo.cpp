#include "rules/LagInfo.h"

#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RecordReading.h"

LagInfo::LagInfo() { reiniciar(); }

void LagInfo::reiniciar() {
    bolaSorteo = {1, 2};
    posicionSorteo = {0.0, 0.0};
    veredictoSorteo = {0, 0};
    faseSorteo = 0;
    repeticionesSorteo = 0;
}

ByteVector& LagInfo::serialize(ByteVector& out) const {
    for (std::int32_t b : bolaSorteo) writeValue(out, b);
    for (double p : posicionSorteo) writeValue(out, p);
    for (std::int32_t v : veredictoSorteo) writeValue(out, v);
    writeValue(out, faseSorteo);
    writeValue(out, repeticionesSorteo);
    return out;
}

ByteCursor& LagInfo::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "lag");
    cursor.require(TAMANO_SERIE);
    LagInfo leido(*this);
    for (std::int32_t& b : leido.bolaSorteo) b = cursor.read<std::int32_t>();
    for (double& p : leido.posicionSorteo) p = cursor.read<double>();
    for (std::int32_t& v : leido.veredictoSorteo) v = cursor.read<std::int32_t>();
    leido.faseSorteo = cursor.read<std::int32_t>();
    leido.repeticionesSorteo = cursor.read<std::int16_t>();
    if (leido.faseSorteo < 0 || leido.faseSorteo > 3)
        throw BadRecord("Lag record holds an unknown phase " + std::to_string(leido.faseSorteo));
    for (std::int32_t v : leido.veredictoSorteo) {
        if (v < SORTEO_BUENO || v > SORTEO_FUERA)
            throw BadRecord("Lag record holds an unknown verdict " + std::to_string(v));
    }
    *this = leido;
    return cursor;
}
