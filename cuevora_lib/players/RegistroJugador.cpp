#include "players/RegistroJugador.h"

#include <algorithm>

#include "foundation/BinaryFields.h"

std::array<std::uint8_t, RegistroJugador::TAMANO> RegistroJugador::bytes() const {
    ByteVector out;
    out.reserve(TAMANO);
    writeValue(out, ballsPocketed);
    writeValue(out, shotsMade);
    writeValue(out, turns);
    writeValue(out, fouls);
    writeValue(out, reservado);
    writeValue(out, breakGame);
    writeValue(out, ballsOnBreak);
    writeValue(out, shotsSpecialBall);
    writeValue(out, madeSpecialBall);
    writeValue(out, specialBallOnBreak);
    writeValue(out, maxRun);
    writeValue(out, serieActual);
    writeValue(out, isRunout);
    std::array<std::uint8_t, TAMANO> resultado{};
    std::copy(out.begin(), out.end(), resultado.begin());
    return resultado;
}

RegistroJugador RegistroJugador::desdeBytes(const std::array<std::uint8_t, TAMANO>& bytes) {
    ByteCursor cursor(bytes.data(), bytes.size());
    return leer(cursor);
}

ByteVector& RegistroJugador::serialize(ByteVector& out) const {
    const auto b = bytes();
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

RegistroJugador RegistroJugador::leer(ByteCursor& cursor) {
    cursor.require(TAMANO);
    RegistroJugador r;
    r.ballsPocketed = cursor.read<std::int32_t>();
    r.shotsMade = cursor.read<std::int32_t>();
    r.turns = cursor.read<std::int32_t>();
    r.fouls = cursor.read<std::uint8_t>();
    r.reservado = cursor.read<std::uint8_t>();
    r.breakGame = cursor.read<std::int16_t>();
    r.ballsOnBreak = cursor.read<std::uint8_t>();
    r.shotsSpecialBall = cursor.read<std::uint8_t>();
    r.madeSpecialBall = cursor.read<std::int16_t>();
    r.specialBallOnBreak = cursor.read<std::int16_t>();
    r.maxRun = cursor.read<std::int32_t>();
    r.serieActual = cursor.read<std::int32_t>();
    r.isRunout = cursor.read<std::int16_t>();
    return r;
}
