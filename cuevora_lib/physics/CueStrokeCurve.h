// The animated stroke of a shot that was not made with this machine's mouse (a remote player's
// or a computer opponent's shot, and the cue of a replayed shot): from the shot speed, a chain
// of stretches of constant acceleration that draws the cue back, pauses, and strikes forward
// so that it reaches the shot speed when the tip meets the ball. Positions are the cue's stroke
// positions (metres, 0 at rest, negative drawn back); times are seconds from the stroke's start.
// One thread uses a curve at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class Taco;

class CueStrokeCurve {
public:
    /// Raised by build for input from which no finite motion can be made.
    class Error : public std::runtime_error {
    public:
        explicit Error(const std::string& what) : std::runtime_error(what) {}
    };

    /// Kinds of stretch.
    enum Tipo : std::int32_t {
        CAMBIAR_VELOCIDAD = 0,  ///< change the velocity to `velocidad` over `duracion`
        MOVER_A = 1,            ///< move to `posicion` in `duracion`
        ALCANZAR = 2,           ///< reach `velocidad` on arriving at `posicion`
    };

    /// One requested stretch of the motion.
    struct Segmento {
        std::int32_t tipo = CAMBIAR_VELOCIDAD;
        double duracion = 0.0;   ///< seconds (kinds 0 and 1)
        double velocidad = 0.0;  ///< m/s (kinds 0 and 2)
        double posicion = 0.0;   ///< metres (kinds 1 and 2)
    };

    /// The state at the end of a stretch.
    struct Nudo {
        double tiempo = 0.0;       ///< seconds from the start of the stroke
        double posicion = 0.0;     ///< stroke position, metres
        double velocidad = 0.0;    ///< stroke velocity, m/s
        double aceleracion = 0.0;  ///< constant acceleration of the stretch ending here, m/s²
    };

    /// The cue's stroke state at one time of the curve.
    struct Estado {
        double posicion = 0.0;   ///< stroke position, metres
        double velocidad = 0.0;  ///< stroke velocity, m/s
    };

    /// Builds the stretches and knots for shot speed `velocidad` (m/s), rest gap `hueco`
    /// (metres: the stroke position where the tip meets the ball at rest) and the stroke
    /// position `contacto` at which the forward stroke reaches the speed. Throws Error, leaving
    /// the curve empty, when an input is not finite or when the forward stroke has no finite
    /// constant-acceleration motion (it would start where it ends, or it would have to end at
    /// rest having started at rest). A shot speed of 0 still makes a curve: the slow creep
    /// before the forward stroke ends moving, and the stroke brakes to rest at the contact.
    void build(double velocidad, float hueco, double contacto);

    /// Sets `taco`'s stroke velocity and position for time `t` (seconds) and answers true; the
    /// cue's stroke-started flag is set for a negative velocity (never cleared here), and its
    /// break lift and deflection force are cleared while the tip is short of the ball. False,
    /// with the cue untouched, when t lies after the last knot or the curve is empty.
    bool evaluate(double t, Taco& taco) const;

    /// The stroke state at time `t`, or nothing when t lies after the last knot or the curve is
    /// empty.
    std::optional<Estado> estadoEn(double t) const;

    /// Time of the last knot, seconds (0 for an empty curve).
    double duracion() const;
    /// The shot speed the curve was built for, m/s.
    double velocidad() const { return velocidad_; }
    /// The stretches, in order.
    const std::vector<Segmento>& segmentos() const { return segmentos_; }
    /// The knots, in order; the first is the cue at rest at time 0.
    const std::vector<Nudo>& nudos() const { return nudos_; }

private:
    void calcularNudos();

    std::vector<Segmento> segmentos_;
    std::vector<Nudo> nudos_;
    double velocidad_ = 0.0;
};
