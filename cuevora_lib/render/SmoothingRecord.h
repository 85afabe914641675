// A value that rises while its input moves and falls once the input has been still for a hold
// time: the renderer fades its called-ball marker, ball crosshairs and depth-of-field focus with
// it. Times are the frame clock's milliseconds; differences are taken unsigned so that a clock
// that wraps still moves on.
#pragma once

#include <cstdint>

struct SmoothingRecord {
    double umbralVelocidad = 0.0;      ///< input speed (units per second) that counts as moving
    double maximo = 1.0;               ///< the value's upper bound
    double minimo = 0.0;               ///< the value's lower bound
    double ritmoBajada = 0.0;          ///< fall per second
    double ritmoSubida = 0.0;          ///< rise per second
    std::uint32_t espera = 0;          ///< ms the input must be still before the value falls
    std::uint32_t ultimoTiempo = 0;    ///< ms of the last step
    std::uint32_t ultimoMovimiento = 0;  ///< ms when the input last moved
    double ultimaEntrada = 0.0;        ///< the input at the last step
    double valor = 1.0;                ///< the current value

    /// A record at rest with these parameters: times and last input 0, value = maximum.
    static SmoothingRecord con(double umbral, double maximo, double minimo, double bajada, double subida,
                               std::uint32_t espera) {
        SmoothingRecord r;
        r.umbralVelocidad = umbral;
        r.maximo = maximo;
        r.minimo = minimo;
        r.ritmoBajada = bajada;
        r.ritmoSubida = subida;
        r.espera = espera;
        r.valor = maximo;
        return r;
    }
};

/// The depth of field's blur strength: it rises while the aim (degrees) is held still and falls
/// while it turns faster than 15 degrees a second; the renderer blurs by 1 - value.
using FocusBlurSmoother = SmoothingRecord;
/// The depth of field's smoother as the renderer sets it up: threshold 15, bounds 0 to 1, falls
/// at 0.2 and rises at 1.5 a second, 250 ms hold.
inline FocusBlurSmoother focusBlurSmoother() { return SmoothingRecord::con(15.0, 1.0, 0.0, 0.2, 1.5, 250); }

/// One step at time `t` (ms) with `entrada`: when t differs from the last step's time, the
/// input moving faster than the threshold marks it moving; the value falls (only when
/// `puedeBajar`) once the input has been still for the hold time, else rises; bounded by the
/// record's limits. Returns the value; at an unchanged time nothing is stored.
double smoothingStep(SmoothingRecord& registro, std::uint32_t t, double entrada, bool puedeBajar);
