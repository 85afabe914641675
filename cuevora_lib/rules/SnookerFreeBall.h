// The free ball of the next snooker shot: after a foul that leaves the incoming player
// snookered, that player may nominate any ball as the ball on. The record tells which ball on
// the free ball stands for, which ball was nominated, and whether a free ball is in force.
// It lasts one shot and travels inside the snooker state record (three bytes after its
// version word).
#pragma once

#include <cstdint>

#include "foundation/Serializable.h"

class SnookerFreeBall : public Serializable {
public:
    /// Bytes of the serialised form (the container writes the version word ahead of them).
    static constexpr std::size_t TAMANO_SERIE = 3;

    /// No free ball: -1, -1, 0.
    SnookerFreeBall();
    SnookerFreeBall(const SnookerFreeBall&) = default;
    SnookerFreeBall& operator=(const SnookerFreeBall&) = default;
    ~SnookerFreeBall() override = default;

    /// Back to no free ball.
    void reiniciar();

    /// Appends bolaSustituida, bolaLibreNominada and activa (one byte each; -1 as 0xFF).
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the three bytes; throws BadRecord (leaving the record as it was) when they are
    /// short, name a ball outside 1 to 21 (other than -1) or a flag other than 0 and 1.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    bool operator==(const SnookerFreeBall& o) const {
        return bolaSustituida == o.bolaSustituida && bolaLibreNominada == o.bolaLibreNominada && activa == o.activa;
    }

    std::int8_t bolaSustituida = -1;     ///< the ball on that the free ball stands for, -1 none
    std::int8_t bolaLibreNominada = -1;  ///< the ball nominated as the free ball, -1 none
    std::uint8_t activa = 0;             ///< a free ball is in force for the next shot
};
