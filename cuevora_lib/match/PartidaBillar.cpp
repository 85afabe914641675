#include "match/PartidaBillar.h"

void PartidaBillar::despertar() {
    senalVista.activar([this] {
        const FaseTurno siguiente = faseSiguiente.load();
        if (siguiente != 0) faseTurno.store(siguiente);
        faseSiguiente.store(0);
    });
}

void PartidaBillar::abortarConMensaje(const std::string& mensaje) {
    std::lock_guard<std::mutex> lock(cerrojoAborto_);
    codigoAborto_ = ABORTO_CONEXION;
    mensajeAborto_ = mensaje;
}

std::int32_t PartidaBillar::getCodigoAborto() const {
    std::lock_guard<std::mutex> lock(cerrojoAborto_);
    return codigoAborto_;
}

std::string PartidaBillar::getMensajeAborto() const {
    std::lock_guard<std::mutex> lock(cerrojoAborto_);
    return mensajeAborto_;
}
