// One state of the view's screen state machine. A state has a number, a body that runs once per
// step and returns a signal (0 to stay), transitions from signals to target states, an entry
// action run when a transition enters it, and an action run for every signal it handles.
// A signal takes three steps to show: the body returns it, the next step handles it, the step
// after that enters the target.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

/// A signal that the current state has no transition for.
class ExceptionNoState : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StateMachineState : public std::enable_shared_from_this<StateMachineState> {
public:
    /// Holds the target of a transition, so that a state can name targets built after it.
    using Destino = std::shared_ptr<std::shared_ptr<StateMachineState>>;

    StateMachineState(int numero, std::map<int, Destino> transiciones, std::function<void()> entrada,
                      std::function<int()> cuerpo, std::function<void(int)> accionSenal, bool final);

    /// One step (see the banner); returns the state that is current afterwards.
    std::shared_ptr<StateMachineState> avanzar();
    /// Handles `senal` now: runs the signal action and chooses the target as the next state.
    /// Signal 0 does nothing; a signal without a transition throws ExceptionNoState.
    void enviarSenal(int senal);
    /// Runs the entry action (the machine's first state is entered this way).
    void entrar() const;

    int numero() const { return numero_; }
    /// The smallest signal of the transitions; 0 when there are none.
    int primeraSenal() const { return transiciones_.empty() ? 0 : transiciones_.begin()->first; }
    bool esFinal() const { return final_; }

private:
    std::map<int, Destino> transiciones_;
    std::function<void()> entrada_;
    std::function<int()> cuerpo_;
    std::function<void(int)> accionSenal_;
    bool final_;
    int numero_;
    int senalPendiente_ = 0;
    std::shared_ptr<StateMachineState> siguiente_;
};
