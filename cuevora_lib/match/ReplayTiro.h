// One shot of a replay: everything needed to show the shot again without simulating it. The
// aim and the cue of the shot, the stroke of the cue before the strike (the sampled stroke, or
// a stroke curve rebuilt from the shot speed), and the motion of the balls afterwards as frames
// at a fixed interval, each with every ball's node, the cue's node and the billiards events of
// its interval.
//
// Frames share nodes: a ball node (or cue node) equal to the last one made for that ball (or
// for the cue) is not made again, so a ball at rest costs one node for the whole shot and the
// memory grows with the changes, not with frames times balls. Equality is exact (bit patterns
// for the positions).
//
// Recording runs on the match thread through the simulator's recorder interface; a shot read
// from a file is complete when its constructor returns; playback (Graphics thread) only reads.
// A node changes only while the frame being recorded holds it alone (a later sample of the
// same interval overwrites it rather than making another); after that it never changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ByteVector.h"
#include "foundation/EventoTurno.h"
#include "foundation/Vector3d.h"
#include "match/CurvaGolpe.h"
#include "match/SonidoReplay.h"
#include "physics/Bola.h"
#include "physics/ContactoBlando.h"
#include "physics/CueStrokeCurve.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GrabadorTiro.h"
#include "physics/ResultadoGolpe.h"

class ByteCursor;
class RackBolas;
class ResultadoPartida;
class Taco;
struct SimData;

class ReplayTiro : public GrabadorTiro {
public:
    /// The layout of recorded shots.
    static constexpr std::int32_t VERSION_ACTUAL = 6;
    /// Frames reserved at construction: a shot of up to this many intervals records without
    /// reallocating its frame list on the match thread.
    static constexpr std::size_t FRAMES_RESERVADOS = 2000;
    /// Most balls a shot keeps per frame (the simulator's limit).
    static constexpr std::size_t MAX_BOLAS = 22;
    /// The stroke position a stroke curve starts its forward stroke from, metres (single
    /// precision, as the cue holds its tip-to-ball distance).
    static constexpr float POSICION_INICIAL_ANTIGUA = 0.003f;

    /// One ball at one frame.
    struct RplNodoBola {
        float x = 0.0f, y = 0.0f, z = 0.0f;  ///< position, metres (the ball's doubles narrowed)
        double qw = 1.0, qx = 0.0, qy = 0.0, qz = 0.0;  ///< orientation quaternion
        std::uint8_t estado = 0;  ///< 1 pocketed, else 2 off the table, else 3 dropping, else 0
        std::vector<Bola::Marca> marcas;           ///< the ball's chalk marks
        std::vector<ContactoBlando> contactos;     ///< the ball's soft cushion contacts

        /// Positions compared bit for bit (a NaN equals itself there); everything else compared
        /// as numbers (a NaN never matches): quaternion, state, the marks (strength, size,
        /// colour and both orientations; the shape seed exactly) and the contacts (their nine
        /// impact-point floats, depth and element id).
        bool operator==(const RplNodoBola& otro) const;
    };

    /// The cue at one frame.
    struct RplNodoTaco {
        float posicion = 0.0f;       ///< stroke position less (tip-to-ball distance - 0.003), metres
        float elevacion = 0.0f;      ///< user + automatic + break elevation, degrees
        float velocidad = 0.0f;      ///< stroke speed, m/s
        float valorContacto = 0.0f;  ///< the shaft's deflection force
        float desvioX = 0.0f;        ///< shaft vibration offset x
        float desvioY = 0.0f;        ///< shaft vibration offset y
    };

    /// One frame of the shot.
    struct RplFrame {
        /// Time of the latest sample in the frame, ms since the ball motion began; 0 in frames
        /// that only fill skipped intervals.
        std::uint32_t tiempo = 0;
        std::vector<EventoTurno> eventos;                      ///< events of the interval
        std::vector<std::shared_ptr<const RplNodoBola>> nodosBola;  ///< one per ball, ball-set order
        std::shared_ptr<const RplNodoTaco> nodoTaco;           ///< the cue
    };

    /// What the match hands over when it creates the shot, right before simulating it.
    struct DatosGrabacion {
        std::int32_t version = VERSION_ACTUAL;  ///< the replay's layout
        std::uint32_t numBolas = 0;             ///< balls of the ball set
        std::int32_t bolaNominada = -1;         ///< the called ball, -1 none
        std::int32_t troneraNominada = -1;      ///< the called pocket, -1 none
        std::int32_t competidorTirador = 0;     ///< the side in turn
        std::int32_t miembroTirador = 0;        ///< its player in turn
        std::int32_t indiceTaco = 0;            ///< index of the shot's cue in the shooter's cues
        std::int16_t indiceBolaBlanca = 0;      ///< the cue ball's number
        ResultadoGolpe golpe;                   ///< the strike record
        DatosApunteTiro apunte;                 ///< the aiming record
        double posicionInicial = 0.0;           ///< the cue's stroke position at the shot, metres
        /// The match result when the shot was taken, as it serialises itself: its version word
        /// and its bytes. (The match result record is not built yet; its bytes travel as they
        /// are until it exists.)
        std::uint32_t versionResultado = 0;
        ByteVector bytesResultado;
        const ResultadoPartida* resultadoPartida = nullptr;  ///< the game result (copied); null: empty
        std::uint32_t intervaloFrames = 20;     ///< the replay step, ms (20, 10, 5, 2 or 1)
        std::uint8_t saquePlantilla = 0;        ///< the rules' template-break answer
        Vector3d puntoPlantilla;                ///< the point given with it
        CurvaGolpe curva;                       ///< the sampled stroke (may be empty)
    };

    /// A shot being recorded: copies `datos`, sizes the last ball nodes to the ball count,
    /// reserves the frames and builds the stroke curve from the shot speed.
    explicit ReplayTiro(const DatosGrabacion& datos);
    /// A shot read from a replay file of layout `version` at `archivo` (see leer). Throws
    /// BadRecord for bytes that cannot be a shot (the cursor is then somewhere inside it).
    ReplayTiro(std::int32_t version, ByteCursor& archivo, const std::vector<SonidoReplay>& sonidos,
               std::int32_t ajuste = 0, std::size_t maxBolas = MAX_BOLAS);
    ~ReplayTiro() override;
    ReplayTiro(const ReplayTiro&) = delete;
    ReplayTiro& operator=(const ReplayTiro&) = delete;

    // ---- recording ------------------------------------------------------------------------------
    /// One sample from the simulator: every ball and the cue's six values, as agregarFrame
    /// takes them (each ball compared with its last node as nodoBolaDesdeBola would fill it).
    /// `tiempo` ms from the start of the ball motion (negative counts as 0).
    void registrarFrame(const RackBolas& bolas, const Taco& taco, const std::vector<EventoTurno>& eventos,
                        std::int32_t tiempo) override;
    /// Puts one sample into the frame of its interval (tiempo / intervaloFrames): the frames
    /// skipped since the last one are filled with the new nodes, later samples of an interval
    /// replace its nodes, move its time on and add their events; a sample of the first interval
    /// after the first frame changes nothing.
    void agregarFrame(const std::vector<RplNodoBola>& estados, float posicion, float velocidad, float elevacion,
                      float valorContacto, const float desvio[2], const std::vector<EventoTurno>& eventos,
                      std::uint32_t tiempo);
    /// Adds every sound that the shot's events refer to and `sonidos` lacks (by handle); a new
    /// entry gets the replay's own copy of the sound when the sound system can make one. The
    /// shot itself is not changed.
    void registrarSonidos(std::vector<SonidoReplay>& sonidos) const;

    // ---- playback -------------------------------------------------------------------------------
    /// Puts the cue of `sim` (its tacoActual, when it has one) and the balls of `bolas` where
    /// they were at `tiempo` ms from the start of the stroke, appends to sim.eventos the events
    /// due since `tiempoAnterior` (and one cue strike on the first call past the stroke), and
    /// fills the turn phase, the called ball and pocket, the template break and the game
    /// result. `terminado` tells whether the last frame has been reached. False, with nothing
    /// changed, when the shot has no frames.
    bool reproducir(RackBolas& bolas, SimData& sim, std::uint32_t tiempoAnterior, std::uint32_t tiempo,
                    bool& terminado) const;
    /// The stroke's duration, ms: the last sample time of the sampled stroke, else of the
    /// stroke curve.
    std::uint32_t duracionGolpe() const;

    // ---- the file -------------------------------------------------------------------------------
    /// Reads the shot record of layout `version`. Events are `112 + ajuste` bytes when `ajuste`
    /// is not 0 (the unmarked older layout), else 112 bytes from version 5 and 96 below; their
    /// sound fields are indices into `sonidos`. Ball entries past `maxBolas` are read and
    /// dropped. Throws BadRecord on truncated or impossible bytes (counts past the end, a zero
    /// interval, frames out of order, numbers that are not finite), std::runtime_error "Must
    /// have at least three points for interpolation" for fewer than three stroke samples.
    void leer(ByteCursor& archivo, const std::vector<SonidoReplay>& sonidos, std::int32_t ajuste,
              std::size_t maxBolas = MAX_BOLAS);
    /// Appends the shot record in the layout of `version`, sound fields as indices of
    /// `sonidos` (-1 for none). Throws std::runtime_error "Sound event not found (saving)"
    /// for a sound that has no entry.
    void escribir(ByteVector& archivo, const std::vector<SonidoReplay>& sonidos) const;

    // ---- the shot (see the banner) --------------------------------------------------------------
    CueStrokeCurve curvaTaco;                ///< stroke curve from the shot speed; used without samples
    CurvaGolpe curvaGolpe;                   ///< the sampled stroke; empty below layout 4
    std::int32_t competidorTirador = -1;     ///< the shooter's side
    std::int32_t miembroTirador = -1;        ///< the shooter within the side
    std::int32_t indiceTaco = 0;             ///< the shot's cue in the shooter's cue list
    ResultadoGolpe datosGolpe;               ///< the strike record
    DatosApunteTiro apunte;                  ///< the aiming record
    double posicionInicial = 0.0;            ///< the cue's stroke position when the shot was taken
    std::uint32_t intervaloFrames = 20;      ///< frame interval, ms
    std::uint32_t numBolas = 0;              ///< balls of the shot's ball set
    std::vector<std::shared_ptr<const RplNodoBola>> ultimosNodosBola;  ///< last node made per ball
    std::shared_ptr<const RplNodoTaco> ultimoNodoTaco;                 ///< last cue node made
    std::vector<RplFrame> frames;            ///< the frames in order
    std::int16_t indiceBolaBlanca = 0;       ///< the cue ball's number
    std::int32_t bolaNominada = -1;          ///< the called ball, -1 none
    std::int32_t troneraNominada = -1;       ///< the called pocket, -1 none
    Vector3d puntoPlantilla;                 ///< the point of the template-break answer
    std::uint8_t saquePlantilla = 0;         ///< the template-break answer
    std::int32_t version = VERSION_ACTUAL;   ///< layout of the record
    std::uint32_t numNodosBola = 0;          ///< distinct ball nodes made
    std::uint32_t numNodosTaco = 0;          ///< distinct cue nodes made
    /// The match result when the shot was taken: its version word and bytes (kept as they are
    /// until the match result record exists).
    std::uint32_t versionResultado = 0;
    ByteVector bytesResultado;
    std::shared_ptr<ResultadoPartida> resultadoPartida;  ///< the game result when the shot was taken

private:
    struct EstadosDeLista;
    struct EstadosDeBolas;

    /// The frame algorithm of agregarFrame for the ball states `estados` gives.
    template <class Estados>
    void agregarMuestra(const Estados& estados, const RplNodoTaco& taco, const std::vector<EventoTurno>& eventos,
                        std::uint32_t tiempo);
    void construirCurvaTaco();
    void leerFrames(ByteCursor& archivo, const std::vector<SonidoReplay>& sonidos, std::size_t tamanoEvento,
                    std::size_t maxBolas);
    void leerResultados(ByteCursor& archivo);

};

/// Fills `estado` from `bola`: narrowed position, orientation, state byte, marks and contacts.
void nodoBolaDesdeBola(ReplayTiro::RplNodoBola& estado, const Bola& bola);
