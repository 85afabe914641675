// Chat texts of a room, as they travel and as they are put together again. A text does not fit
// into one game-server message, so the sender cuts it into fragments of 70 bytes, each carried
// by one ACCION_CHAT; receivers collect them in a `ChatAcumulador` and show a text once all its
// fragments are in. A text is known by its sender's user id and its sending time. Texts are cut
// at byte positions: a multi-byte character split between two fragments is whole again once
// they are joined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "match/NetAccion.h"

/// Who sent a text, of which kind, and when: stamped on every fragment of the text.
struct ClaveChat {
    std::uint32_t idRemitente = 0;  ///< sender's user id; 0 for a notice of the session
    std::int32_t tipo = 0;          ///< 1 a user's text, 2 a notice of the session
    std::uint32_t horaEnvio = 0;    ///< program clock (ms) when the text was cut
};

/// One fragment of a chat text: the 91 bytes it takes in an ACCION_CHAT payload (piece
/// NUL-terminated and NUL-padded in 71 bytes, sender, kind, sending time as 8 bytes whose
/// upper 4 are 0, number, count; little-endian).
struct FragmentoChat {
    static constexpr std::size_t TAMANO = 91;
    static constexpr std::size_t MAXIMO_PIEZA = 70;  ///< text bytes per fragment

    std::string pieza;          ///< at most 70 bytes of the text
    ClaveChat clave;
    std::int16_t numero = 0;    ///< 1 for the first fragment; carried, not used to join
    std::int16_t total = 0;     ///< number of fragments of the text

    /// Writes the fragment into the payload of `accion` (message offsets 4 to 94); a piece
    /// longer than 70 bytes is cut to 70.
    void escribirEn(NetAccion& accion) const;
    /// The fragment in the payload of `accion`; its piece is read up to its first NUL and never
    /// past 70 bytes.
    static FragmentoChat leerDe(const NetAccion& accion);
};

/// Cuts `texto` into fragments of 70 bytes stamped with `clave`: n = ceil(length / 70)
/// fragments numbered 1 to n, none for an empty text. std::length_error for a text of more
/// than 32,767 fragments (their count would not fit its field).
std::vector<FragmentoChat> trocearTextoChat(const ClaveChat& clave, const std::string& texto);

/// A text whose fragments are all in, as the chat screen shows it.
struct ChatMessage {
    std::int32_t id = 0;             ///< arrival number of its first fragment
    std::uint32_t idRemitente = 0;   ///< 0 for a notice of the session
    std::string texto;               ///< the fragments' pieces joined in arrival order
    std::int32_t tipo = 0;           ///< 1 a user's text, 2 a notice of the session
    std::uint32_t horaEnvio = 0;     ///< sender's program clock (ms) when it was cut
};

/// What an accumulator accepts, so that a peer cannot make it grow without bound.
struct LimitesChat {
    /// Longest text accepted, bytes: fragments announcing more fragments than it needs are dropped.
    std::size_t maximoBytesTexto = 2000;
    /// Unfinished texts kept at most; the oldest is dropped first.
    std::size_t maximoSinTerminar = 64;
};

class ChatAcumulador {
public:
    explicit ChatAcumulador(LimitesChat limites = {});

    /// Adds a fragment to the entry of its (sender, sending time), which it creates when
    /// missing: the entry expects the fragment's count, and the fragment gets the next arrival
    /// number of the process (counting from 1 across every accumulator). Dropped (false) when
    /// its count is below 1 or above what the longest allowed text needs, when its number
    /// exceeds its count, or when its entry already holds that many fragments. Takes the
    /// accumulator's lock itself.
    bool agregar(const FragmentoChat& fragmento);
    /// The finished texts whose first fragment arrived after `ultimoNumero`, ordered by sender
    /// id and then by sending time. Texts stay in the accumulator: the caller passes the
    /// highest arrival number it has already shown.
    std::vector<ChatMessage> getMensajes(std::int32_t ultimoNumero);

private:
    struct FragmentoRecibido {
        std::int32_t numeroLlegada = 0;
        std::string pieza;
    };
    struct Entrada {
        std::int32_t esperados = 0;  ///< count of the latest fragment
        std::int32_t tipo = 0;       ///< kind of the first fragment
        std::vector<FragmentoRecibido> fragmentos;
        bool completa() const { return static_cast<std::int64_t>(fragmentos.size()) >= esperados; }
    };
    using Clave = std::pair<std::uint32_t, std::uint32_t>;  // sender id, sending time

    /// Drops the oldest unfinished texts while there are more than the limit allows.
    void limitarSinTerminar();

    LimitesChat limites;
    std::int32_t maximoFragmentos;
    std::mutex cerrojo;
    std::map<Clave, Entrada> entradas;
};
