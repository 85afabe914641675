/*
 * Keeps the free ball record and moves it to and from its three-byte form. Reading mirrors the
 * field order of writing, so the two must change together.
 */
#include "rules/SnookerFreeBall.h"

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RecordReading.h"

namespace {

// A ball number of the snooker set (1 to 21) or -1 for none.
bool numeroValido(std::int8_t n) { return n == -1 || (n >= 1 && n <= 21); }

}  // namespace

SnookerFreeBall::SnookerFreeBall() { reiniciar(); }

void SnookerFreeBall::reiniciar() {
    bolaSustituida = -1;
    bolaLibreNominada = -1;
    activa = 0;
}

ByteVector& SnookerFreeBall::serialize(ByteVector& out) const {
    writeValue<std::int8_t>(out, bolaSustituida);
    writeValue<std::int8_t>(out, bolaLibreNominada);
    writeValue<std::uint8_t>(out, activa);
    return out;
}

ByteCursor& SnookerFreeBall::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "free ball");
    cursor.require(TAMANO_SERIE);
    const auto sustituida = cursor.read<std::int8_t>();
    const auto nominada = cursor.read<std::int8_t>();
    const auto enVigor = cursor.read<std::uint8_t>();
    // The values are checked while still in locals, so a rejected record changes no field: balls 0
    // and 22 or a flag of 2 throw, while -1 passes as no ball.
    if (!numeroValido(sustituida) || !numeroValido(nominada) || enVigor > 1) {
        throw BadRecord("Invalid snooker free ball record");
    }
    bolaSustituida = sustituida;
    bolaLibreNominada = nominada;
    activa = enVigor;
    return cursor;
}
