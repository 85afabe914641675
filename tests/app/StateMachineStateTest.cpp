/*
 * Exercises a single state object through its enter, body and signal callbacks, recording their
 * order in a log. A signal returned by the body is looked up in the state's own transition map,
 * and a missing entry ends in an exception.
 */
#include "app/StateMachineState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(StateMachineState, ASignalTakesThreeStepsToShow) {
    std::vector<std::string> registro;
    // The extra pointer level lets the map of state 0 name its target before state 1 exists; the
    // target is filled in below.
    auto destino = std::make_shared<std::shared_ptr<StateMachineState>>();
    auto a = std::make_shared<StateMachineState>(
        0, std::map<int, StateMachineState::Destino>{{7, destino}}, [&] { registro.push_back("enter 0"); },
        [&] { registro.push_back("body 0"); return 7; }, [&](int s) { registro.push_back("signal " + std::to_string(s)); },
        false);
    *destino = std::make_shared<StateMachineState>(1, std::map<int, StateMachineState::Destino>{},
                                                   [&] { registro.push_back("enter 1"); },
                                                   [&] { registro.push_back("body 1"); return 0; }, nullptr, true);

    EXPECT_EQ(a->avanzar(), a);
    EXPECT_EQ(a->avanzar(), a);
    const std::shared_ptr<StateMachineState> b = a->avanzar();
    EXPECT_EQ(b->numero(), 1);
    EXPECT_TRUE(b->esFinal());
    // "enter 0" is absent: stepping a state does not run its own enter callback, only that of the
    // state it moves to.
    EXPECT_EQ(registro, (std::vector<std::string>{"body 0", "signal 7", "enter 1"}));
    EXPECT_EQ(b->avanzar(), b);
}

TEST(StateMachineState, AnUnknownSignalIsAnExceptionNoState) {
    auto s = std::make_shared<StateMachineState>(4, std::map<int, StateMachineState::Destino>{}, nullptr,
                                                 [] { return 3; }, nullptr, false);
    s->enviarSenal(0);  // nothing
    // This step runs the body, which returns 3, and must not throw; the failed lookup belongs to
    // the next step.
    s->avanzar();
    try {
        s->avanzar();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Signal 3 not found in state 4");
        EXPECT_NE(dynamic_cast<const ExceptionNoState*>(&error), nullptr);
    }
}
