// The ball-state notification of a running shot (billiards event type 23): once per frame
// the match manager tells its listeners where the balls are, so that the crowd can judge a
// pot by its length or notice when the balls have come to rest. The event carries no
// pointers: it holds a 32-bit handle at byte 16 under which the producer registers the frame's
// ball set, the match's working ball set and the table for as long as the notification runs
// (listeners handle type 23 at once, on the notifying thread). A listener that keeps the event
// longer, or gets one from elsewhere, finds the handle gone and learns nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/EventoTurno.h"

class Mesa;
class RackBolas;

/// What a ball-state notification points at (none owned).
struct DatosBolasTurno {
    const RackBolas* bolas = nullptr;         ///< the ball set of the frame
    const RackBolas* bolasTrabajo = nullptr;  ///< the match's working ball set
    const Mesa* mesa = nullptr;               ///< the table
};

class EventoDatosBolas {
public:
    /// Type of the ball-state event.
    static constexpr std::int32_t TIPO = 23;
    /// Byte of the handle (uint32) in the event.
    static constexpr std::size_t OFFSET_HANDLE = 16;

    /// Registers `datos` under a fresh handle and makes the type-23 event at `tiempo` ms that
    /// names it. The registration ends with this object.
    EventoDatosBolas(std::int32_t tiempo, const DatosBolasTurno& datos);
    ~EventoDatosBolas();
    EventoDatosBolas(const EventoDatosBolas&) = delete;
    EventoDatosBolas& operator=(const EventoDatosBolas&) = delete;

    /// The event to notify.
    const EventoTurno& evento() const { return evento_; }

    /// The data an event of type 23 names while its producer still holds the registration;
    /// nothing for another type or a handle no longer (or never) registered.
    static std::optional<DatosBolasTurno> resolver(const EventoTurno& evento);

private:
    std::uint32_t handle_;
    EventoTurno evento_;
};
