// The offline program's command line: the two ball-ball response values and the finer physics,
// clamping, repeats, and the missing value that ends the program.
#include "foundation/FatalError.h"
#include "offline/LineaComandosOffline.h"
#include "physics/BetaPhysics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Args = std::vector<std::string>;

namespace {

// Carries the message out of the parser: the reporter installed in SetUp throws it, so a fatal
// error becomes something a test can catch and compare.
struct Fatal {
    std::string texto;
};

class LineaOffline : public ::testing::Test {
protected:
    void SetUp() override {
        previo = installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; });
    }
    // The parser writes process-wide values that outlive a test. Without these resets, the tests
    // that expect 0.95 and no finer physics would depend on the order they run in.
    void TearDown() override {
        installFatalErrorReporter(previo);
        setBetaPhysics(false);
        setCutThrowMult(RESPUESTA_BOLAS_INICIAL);
        setBallCfRestitution(RESPUESTA_BOLAS_INICIAL);
    }
    FatalErrorReporter previo;
};

}  // namespace

TEST_F(LineaOffline, ValuesAreClampedNeverFatal) {
    struct Caso {
        const char* texto;
        double esperado;
    };
    // The range is 0.8 to 1.0. Text with no number and "nan" give the lower bound, and characters
    // after a readable number are ignored.
    for (const Caso& c : {Caso{"0.5", 0.8}, {"1.7", 1.0}, {"0.93", 0.93}, {"abc", 0.8}, {"nan", 0.8}, {"inf", 1.0},
                          {"0.85x", 0.85}})
        EXPECT_DOUBLE_EQ(restitucionBolas(c.texto), c.esperado) << c.texto;
    // A percentage, held to 0..100, runs linearly from 10 down to 1: "50" gives 10 - 50 * 9 / 100
    // = 5.5, while "-20" counts as 0 and "250" as 100.
    for (const Caso& c : {Caso{"50", 5.5}, {"-20", 10.0}, {"250", 1.0}, {"abc", 10.0}, {"0", 10.0}, {"100", 1.0},
                          {"50 60", 5.5}, {"99999999999", 1.0}})
        EXPECT_DOUBLE_EQ(multiplicadorCorte(c.texto), c.esperado) << c.texto;
}

TEST_F(LineaOffline, TheOptionsSetTheProcessWideValuesAndTheLastWins) {
    ASSERT_TRUE(parsearLineaComandosOffline({"cuevora"}));
    EXPECT_EQ(cutThrowMult(), 0.95);
    EXPECT_EQ(ballCfRestitution(), 0.95);
    EXPECT_FALSE(betaPhysics());

    // The first restitution alone would clamp to 0.8; the later 0.93 replaces it.
    ASSERT_TRUE(parsearLineaComandosOffline({"cuevora", "--ball_cf_restitution", "0.5", "--use_new_cushion_model",
                                             "--ball_cf_restitution", "0.93", "--use_cut_throw_mult", "50", "60"}));
    EXPECT_DOUBLE_EQ(ballCfRestitution(), 0.93);
    EXPECT_DOUBLE_EQ(cutThrowMult(), 5.5);  // "50 60" reads as 50
    EXPECT_TRUE(betaPhysics());

    // "--ball_cf_restitution" is no name that ends a value: after the cut-throw option it is
    // part of that value.
    ASSERT_TRUE(parsearLineaComandosOffline({"cuevora", "--use_cut_throw_mult", "0", "--ball_cf_restitution", "0.8"}));
    EXPECT_DOUBLE_EQ(cutThrowMult(), 10.0);
    // Still the value from the previous call: parsing does not reset what its arguments leave out.
    EXPECT_DOUBLE_EQ(ballCfRestitution(), 0.93);
}

TEST_F(LineaOffline, OnlineOptionsChangeNothing) {
    ASSERT_TRUE(parsearLineaComandosOffline({"cuevora", "--server", "s", "--port", "4000", "--room_id", "1",
                                             "--online_pass", "x", "--profile", "--new-ui", "--table"}));
    EXPECT_EQ(cutThrowMult(), 0.95);
    EXPECT_EQ(ballCfRestitution(), 0.95);
    EXPECT_FALSE(betaPhysics());
}

TEST_F(LineaOffline, AMissingValueOrAnOnlineOptionRightAfterEndsTheProgram) {
    for (const Args& args : {Args{"cuevora", "--use_cut_throw_mult"}, Args{"cuevora", "--ball_cf_restitution"},
                             Args{"cuevora", "--ball_cf_restitution", "--server", "s"},
                             Args{"cuevora", "--use_cut_throw_mult", "--use_new_cushion_model"}}) {
        try {
            parsearLineaComandosOffline(args);
            // Reached only when the parser returns instead of throwing; the loop still goes on to
            // the remaining cases.
            ADD_FAILURE() << "no fatal error for " << args[1];
        } catch (const Fatal& f) {
            EXPECT_EQ(f.texto, "Error, parameter not especified");
        }
    }
    // A reporter that returns: the reading stops, nothing is set.
    installFatalErrorReporter([](const std::string&) {});
    // TearDown still puts back the right reporter, because previo was saved before this
    // replacement.
    EXPECT_FALSE(parsearLineaComandosOffline({"cuevora", "--ball_cf_restitution"}));
    EXPECT_EQ(ballCfRestitution(), 0.95);
}

TEST_F(LineaOffline, NonAsciiValuesAreNarrowedLikeTheShellsOptions) {
    // U+0130 narrows to 0x30 ("0"): "1" + "0" reads as 10.
    ASSERT_TRUE(parsearLineaComandosOffline({"cuevora", "--use_cut_throw_mult", "1\xC4\xB0"}));
    // The result is 9.1; had the second character been dropped, "1" would give 9.91.
    EXPECT_DOUBLE_EQ(cutThrowMult(), 10.0 - 10 * 9.0 / 100.0);
}
