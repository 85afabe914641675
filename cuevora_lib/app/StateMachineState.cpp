#include "app/StateMachineState.h"

#include <utility>

StateMachineState::StateMachineState(int numero, std::map<int, Destino> transiciones, std::function<void()> entrada,
                                     std::function<int()> cuerpo, std::function<void(int)> accionSenal, bool final)
    : transiciones_(std::move(transiciones)),
      entrada_(std::move(entrada)),
      cuerpo_(std::move(cuerpo)),
      accionSenal_(std::move(accionSenal)),
      final_(final),
      numero_(numero) {}

std::shared_ptr<StateMachineState> StateMachineState::avanzar() {
    if (senalPendiente_ != 0) {
        const int senal = senalPendiente_;
        senalPendiente_ = 0;
        enviarSenal(senal);
        return shared_from_this();
    }
    if (siguiente_) {
        std::shared_ptr<StateMachineState> destino = std::move(siguiente_);
        siguiente_.reset();
        destino->entrar();
        return destino;
    }
    senalPendiente_ = cuerpo_ ? cuerpo_() : 0;
    return shared_from_this();
}

void StateMachineState::enviarSenal(int senal) {
    if (senal == 0) return;
    if (accionSenal_) accionSenal_(senal);
    const auto transicion = transiciones_.find(senal);
    if (transicion == transiciones_.end() || !transicion->second || !*transicion->second)
        throw ExceptionNoState("Signal " + std::to_string(senal) + " not found in state " + std::to_string(numero_));
    siguiente_ = *transicion->second;
}

void StateMachineState::entrar() const {
    if (entrada_) entrada_();
}
