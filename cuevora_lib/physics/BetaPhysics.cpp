#include "physics/BetaPhysics.h"

#include <atomic>

namespace {
std::atomic<bool> activo{false};
std::atomic<double> restitucion{RESPUESTA_BOLAS_INICIAL};
std::atomic<double> multiplicadorEfecto{RESPUESTA_BOLAS_INICIAL};
}  // namespace

bool betaPhysics() { return activo.load(std::memory_order_relaxed); }

void setBetaPhysics(bool valor) { activo.store(valor, std::memory_order_relaxed); }

double ballCfRestitution() { return restitucion.load(std::memory_order_relaxed); }

void setBallCfRestitution(double valor) { restitucion.store(valor, std::memory_order_relaxed); }

double cutThrowMult() { return multiplicadorEfecto.load(std::memory_order_relaxed); }

void setCutThrowMult(double valor) { multiplicadorEfecto.store(valor, std::memory_order_relaxed); }
