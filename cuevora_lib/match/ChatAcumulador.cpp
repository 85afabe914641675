/*
 * Cuts chat texts into numbered fragments, moves them into and out of NetAccion messages, and
 * joins received ones back into messages. Fragments with the same sender and send time share an
 * entry, which getMensajes turns into a message once it is complete. The entries are guarded by
 * cerrojo, taken by agregar and getMensajes. Arrival numbers come from one process-wide counter
 * and serve as message ids.
 */
#include "match/ChatAcumulador.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Offsets inside the fragment (the message payload starts at 4).
constexpr BloqueNetAccion PIEZA{NetAccion::INICIO_CARGA, FragmentoChat::MAXIMO_PIEZA + 1};
constexpr CampoNetAccion<std::uint32_t> REMITENTE{NetAccion::INICIO_CARGA + 71};
constexpr CampoNetAccion<std::int32_t> TIPO{NetAccion::INICIO_CARGA + 75};
constexpr CampoNetAccion<std::uint64_t> HORA{NetAccion::INICIO_CARGA + 79};
constexpr CampoNetAccion<std::int16_t> NUMERO{NetAccion::INICIO_CARGA + 87};
constexpr CampoNetAccion<std::int16_t> TOTAL{NetAccion::INICIO_CARGA + 89};
// The last field ends at 89 + 2 = 91, which must equal the declared fragment size, so a layout
// change made on one side only stops the build.
static_assert(TOTAL.offset + 2 - NetAccion::INICIO_CARGA == FragmentoChat::TAMANO);

/// Arrival numbers, shared by every accumulator of the process.
std::atomic<std::int32_t> ultimaLlegada{0};

std::string cortarPieza(const std::string& pieza) { return pieza.substr(0, FragmentoChat::MAXIMO_PIEZA); }

}  // namespace

void FragmentoChat::escribirEn(NetAccion& accion) const {
    accion.escribirTexto(PIEZA, cortarPieza(pieza));
    accion.escribir(REMITENTE, clave.idRemitente);
    accion.escribir(TIPO, clave.tipo);
    accion.escribir(HORA, static_cast<std::uint64_t>(clave.horaEnvio));
    accion.escribir(NUMERO, numero);
    accion.escribir(TOTAL, total);
}

FragmentoChat FragmentoChat::leerDe(const NetAccion& accion) {
    FragmentoChat fragmento;
    fragmento.pieza = cortarPieza(accion.texto(PIEZA));
    fragmento.clave.idRemitente = accion.leer(REMITENTE);
    fragmento.clave.tipo = accion.leer(TIPO);
    // The time occupies 64 bits in the message, but only the low 32 are kept.
    fragmento.clave.horaEnvio = static_cast<std::uint32_t>(accion.leer(HORA));
    fragmento.numero = accion.leer(NUMERO);
    fragmento.total = accion.leer(TOTAL);
    return fragmento;
}

std::vector<FragmentoChat> trocearTextoChat(const ClaveChat& clave, const std::string& texto) {
    constexpr std::size_t pieza = FragmentoChat::MAXIMO_PIEZA;
    if (texto.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) * pieza)
        throw std::length_error("Chat text of " + std::to_string(texto.size()) + " bytes is too long to send");
    // A started piece counts as a whole one: one byte more than MAXIMO_PIEZA makes two fragments.
    // An empty text makes none, and the result is an empty list.
    const auto total = static_cast<std::int16_t>(std::ceil(static_cast<float>(texto.size()) / static_cast<float>(pieza)));
    std::vector<FragmentoChat> fragmentos;
    fragmentos.reserve(static_cast<std::size_t>(total));
    for (std::int16_t i = 1; i <= total; ++i) {
        FragmentoChat fragmento;
        fragmento.pieza = texto.substr(static_cast<std::size_t>(i - 1) * pieza, pieza);
        fragmento.clave = clave;
        fragmento.numero = i;
        fragmento.total = total;
        fragmentos.push_back(std::move(fragmento));
    }
    return fragmentos;
}

// Rounds the byte limit up to whole fragments, so two pieces plus one byte allow three, and caps
// it at what the 16-bit total can express.
ChatAcumulador::ChatAcumulador(LimitesChat limites_)
    : limites(limites_),
      maximoFragmentos(static_cast<std::int32_t>(std::min<std::size_t>(
          (limites_.maximoBytesTexto + FragmentoChat::MAXIMO_PIEZA - 1) / FragmentoChat::MAXIMO_PIEZA,
          std::numeric_limits<std::int16_t>::max()))) {}

bool ChatAcumulador::agregar(const FragmentoChat& fragmento) {
    if (fragmento.total < 1 || fragmento.total > maximoFragmentos || fragmento.numero > fragmento.total) return false;
    std::lock_guard<std::mutex> guardia(cerrojo);
    // The type is not part of the key: the entry keeps the type of its first fragment.
    const Clave clave{fragmento.clave.idRemitente, fragmento.clave.horaEnvio};
    auto [posicion, nueva] = entradas.try_emplace(clave);
    Entrada& entrada = posicion->second;
    // A new entry always passes, since the check on total has shown that maximoFragmentos is at
    // least 1. No entry is therefore left without fragments, which limitarSinTerminar needs when
    // it calls front().
    if (static_cast<std::int32_t>(entrada.fragmentos.size()) >= maximoFragmentos) return false;
    if (nueva) entrada.tipo = fragmento.clave.tipo;
    entrada.esperados = fragmento.total;
    // fetch_add returns the old value, so numbering starts at 1 and 0 can stand for nothing seen
    // yet.
    entrada.fragmentos.push_back({ultimaLlegada.fetch_add(1) + 1, cortarPieza(fragmento.pieza)});
    // This may erase the entry just extended, so entrada must not be used afterwards.
    limitarSinTerminar();
    return true;
}

// The caller must hold cerrojo. Complete entries are neither counted nor erased. With a limit of 2
// and unfinished entries that began at arrivals 4, 7 and 9, the one from 4 goes.
void ChatAcumulador::limitarSinTerminar() {
    while (true) {
        std::size_t sinTerminar = 0;
        auto masAntigua = entradas.end();
        for (auto it = entradas.begin(); it != entradas.end(); ++it) {
            if (it->second.completa()) continue;
            ++sinTerminar;
            if (masAntigua == entradas.end() ||
                it->second.fragmentos.front().numeroLlegada < masAntigua->second.fragmentos.front().numeroLlegada)
                masAntigua = it;
        }
        if (sinTerminar <= limites.maximoSinTerminar) return;
        entradas.erase(masAntigua);
    }
}

// Messages stay stored after being returned, so the caller moves forward by raising ultimoNumero.
// They come in the order of entradas, not sorted by id.
std::vector<ChatMessage> ChatAcumulador::getMensajes(std::int32_t ultimoNumero) {
    std::lock_guard<std::mutex> guardia(cerrojo);
    std::vector<ChatMessage> mensajes;
    for (const auto& [clave, entrada] : entradas) {
        if (entrada.fragmentos.empty() || entrada.fragmentos.front().numeroLlegada <= ultimoNumero ||
            !entrada.completa())
            continue;
        ChatMessage mensaje;
        mensaje.id = entrada.fragmentos.front().numeroLlegada;
        mensaje.idRemitente = clave.first;
        mensaje.tipo = entrada.tipo;
        mensaje.horaEnvio = clave.second;
        // Pieces are joined in the order they arrived; their numero plays no part.
        for (const FragmentoRecibido& recibido : entrada.fragmentos) mensaje.texto += recibido.pieza;
        mensajes.push_back(std::move(mensaje));
    }
    return mensajes;
}
