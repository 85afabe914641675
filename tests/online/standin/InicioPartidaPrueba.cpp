#include "online/standin/InicioPartidaPrueba.h"

#include <bit>
#include <stdexcept>

namespace cuevora::test {

namespace {

constexpr std::int32_t TIPO_PING = 14;
constexpr std::int32_t TIPO_RESPUESTA_INICIO = 15;
constexpr std::int32_t TIPO_HASH = 28;
constexpr std::size_t TAMANO_HASH = 32;

void anadir(std::vector<std::uint8_t>& out, std::uint64_t valor, std::size_t ancho) {
    for (std::size_t i = 0; i < ancho; ++i) out.push_back(static_cast<std::uint8_t>(valor >> (8 * i)));
}

void anadirTexto(std::vector<std::uint8_t>& out, const std::string& texto) {
    if (texto.size() > 0xFFFF) throw std::length_error("stand-in: text too long for the record");
    anadir(out, texto.size(), 2);
    out.insert(out.end(), texto.begin(), texto.end());
}

std::vector<std::uint8_t> u32Bytes(std::uint32_t valor) {
    std::vector<std::uint8_t> b;
    anadir(b, valor, 4);
    return b;
}

}  // namespace

std::vector<std::uint8_t> RegistroInicioPrueba::codificar() const {
    std::vector<std::uint8_t> out;
    anadir(out, 0, 4);  // version word
    anadir(out, static_cast<std::uint32_t>(semilla), 4);
    anadir(out, static_cast<std::uint16_t>(numeroPartida), 2);
    anadir(out, static_cast<std::uint32_t>(modoInicio), 4);
    anadirTexto(out, textoA);
    anadirTexto(out, textoB);
    anadir(out, 0, 2);
    anadir(out, equipos.size(), 1);
    for (const EquipoInicioPrueba& equipo : equipos) {
        anadir(out, 0, 4);
        anadirTexto(out, equipo.nombre);
        anadirTexto(out, equipo.nacionalidad);
        anadirTexto(out, "");
        anadir(out, 0, 4);
        anadir(out, equipo.usuarios.size(), 1);
        for (const auto& usuario : equipo.usuarios) {
            if (usuario.size() != MensajeServidor::TAMANO_USUARIO) throw std::invalid_argument("stand-in: user record size");
            out.insert(out.end(), usuario.begin(), usuario.end());
        }
    }
    return out;
}

std::vector<ClienteInicioPrueba> iniciarPartida(std::vector<ConexionPrueba> clientes, const AjustesInicioPrueba& ajustes) {
    std::vector<ClienteInicioPrueba> resultado(clientes.size());
    std::vector<std::uint8_t> registro = ajustes.bytesRegistro.empty() ? ajustes.registro.codificar() : ajustes.bytesRegistro;
    std::vector<std::uint8_t> conLongitud = u32Bytes(static_cast<std::uint32_t>(registro.size()));
    conLongitud.insert(conLongitud.end(), registro.begin(), registro.end());

    // The ping, and every answer.
    for (ConexionPrueba& c : clientes) c.enviarMensaje(MensajeServidor::nuevo(TIPO_PING));
    std::vector<std::size_t> esperan;
    for (std::size_t i = 0; i < clientes.size(); ++i) {
        const std::optional<MensajeServidor> respuesta = clientes[i].esperarMensaje();
        if (!respuesta) continue;
        resultado[i].respuesta = respuesta->tipo();
        if (respuesta->tipo() == TIPO_RESPUESTA_INICIO) esperan.push_back(i);
    }
    if (ajustes.cerrarTrasRespuesta) {
        for (std::size_t i : esperan) clientes[i].cerrar();
        return resultado;
    }

    // The record, then every hash.
    for (std::size_t i : esperan) clientes[i].enviar(conLongitud);
    if (ajustes.cerrarTrasRegistro) {
        for (std::size_t i : esperan) clientes[i].cerrar();
        return resultado;
    }
    for (std::size_t i : esperan) {
        const std::optional<MensajeServidor> hash = clientes[i].esperarMensaje();
        if (!hash || hash->tipo() != TIPO_HASH) continue;
        resultado[i].hash.assign(hash->bytes.begin() + 4, hash->bytes.begin() + 4 + TAMANO_HASH);
    }
    bool iguales = true;
    for (std::size_t i : esperan)
        if (resultado[i].hash.empty() || resultado[i].hash != resultado[esperan.front()].hash) iguales = false;
    if (ajustes.hashGuionizado && !esperan.empty() && *ajustes.hashGuionizado != resultado[esperan.front()].hash)
        iguales = false;

    // The verdict, and after an agreement the configuration block.
    std::vector<std::uint8_t> bloque = u32Bytes(static_cast<std::uint32_t>(ajustes.configuracion.size()));
    for (std::uint32_t v : ajustes.configuracion) anadir(bloque, v, 4);
    for (std::size_t i : esperan) {
        resultado[i].veredicto = iguales ? 0 : ajustes.veredictoDistinto;
        clientes[i].enviar(u32Bytes(resultado[i].veredicto));
        if (iguales) clientes[i].enviar(bloque);
    }
    return resultado;
}

MensajeServidor usuarioEntraPrueba(std::int32_t tipoUsuario, std::uint32_t id, const std::vector<std::uint8_t>& registro) {
    MensajeServidor m = usuarioSalePrueba(tipoUsuario, id);
    m.poner(0, 4, 33);
    m.adjunto = registro;
    return m;
}

MensajeServidor usuarioSalePrueba(std::int32_t tipoUsuario, std::uint32_t id) {
    MensajeServidor m = MensajeServidor::nuevo(34);
    m.poner(4, 4, static_cast<std::uint32_t>(tipoUsuario));
    m.poner(8, 4, id);
    return m;
}

MensajeServidor usuarioCambiaPrueba(std::int32_t tipoUsuario, std::uint32_t id, float valor) {
    MensajeServidor m = usuarioSalePrueba(tipoUsuario, id);
    m.poner(0, 4, 36);
    m.poner(12, 4, std::bit_cast<std::uint32_t>(valor));
    return m;
}

MensajeServidor estadoUsuarioPrueba(std::uint32_t id, std::uint8_t estado) {
    MensajeServidor m = MensajeServidor::nuevo(35);
    m.poner(4, 4, id);
    m.poner(8, 1, estado);
    return m;
}

MensajeServidor horaServidorPrueba(std::int32_t milisegundos) {
    MensajeServidor m = MensajeServidor::nuevo(51);
    m.poner(4, 4, static_cast<std::uint32_t>(milisegundos));
    return m;
}

MensajeServidor configuracionPrueba(std::vector<std::uint8_t> bytes) {
    MensajeServidor m = MensajeServidor::nuevo(48);
    m.adjunto = std::move(bytes);
    return m;
}

}  // namespace cuevora::test
