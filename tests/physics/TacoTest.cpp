#include "physics/Taco.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "foundation/EscenaGrafica.h"
#include "foundation/Matrix4f.h"
#include "foundation/ShaderBinding.h"
#include "foundation/ValueDigest.h"
#include "physics/CueStrokeCurve.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GeometriaMesa.h"
#include "physics/GeometriaTaco.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "scene/CargaContenido.h"
#include "scene/ReglaTextura.h"
#include "support/TestSupport.h"

namespace {

constexpr double R = 0.028575;

// A table that is only its rail edges.
class MesaPrueba : public GeometriaMesa {
public:
    void agregarBorde(const Vector3d& a, const Vector3d& b) { segmentosBorde_.push_back({a, b}); }
};

// A ball set of standard balls: the cue ball at the origin, the others parked off the table
// until a test places them.
RackBolas bolasEn(const std::vector<Vector3d>& posiciones) {
    RackBolas r;
    r.balls.assign(posiciones.size() + 1, Bola(R, 0.16));
    for (std::size_t i = 0; i < r.balls.size(); ++i) r.balls[i].number = static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < posiciones.size(); ++i) r.balls[i + 1].position = posiciones[i];
    r.cueBallIndex = 0;
    return r;
}

// Catalogue parts with real dimensions (a 58-inch pool cue: shaft 0.743 m, butt 0.73 m).
struct Partes {
    Flecha flecha;
    Porra porra;
    Porra unaPieza;

    Partes() {
        flecha.name = "Maple";
        flecha.maker = "Acme";
        flecha.tipDiameter = 0.013f;
        flecha.length = 0.743;
        flecha.stiffness = 1.0f;
        flecha.power = 60;
        flecha.speciality = "play";
        porra.name = "Classic";
        porra.maker = "Acme";
        porra.buttLength = 0.73;
        porra.buttDiameter = 0.03;
        porra.posMaxDiameter = -0.6;
        porra.buttPower = 60;
        porra.buttMass = 0.35;
        porra.buttStiffness = 1.0;
        porra.packs = {"pool"};
        porra.gameTypes = {"pool"};
        porra.gameTypeMask = 1;
        porra.speciality = "play";
        unaPieza = porra;
        unaPieza.name = "Snooker";
        unaPieza.ownShaft = true;
        unaPieza.length = 0.8;
        unaPieza.tipDiameter = 0.0095f;
        unaPieza.hasTip = true;
        unaPieza.tipHardness = 0.84;
    }
};

}  // namespace

TEST(Taco, DefaultsNameAndTipHardnessOfTwoAndOnePieceCues) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.7, 0.003f);
    EXPECT_EQ(t.getNombre(), "Acme Classic - Acme Maple");
    EXPECT_EQ(t.packs, p.porra.packs);
    EXPECT_EQ(t.gameTypeMask, 1);
    EXPECT_EQ(t.userElevation, 0.1);
    EXPECT_EQ(t.direction, 85.0);
    EXPECT_EQ(t.sampleWindow, 50u);
    EXPECT_EQ(t.estimateInterval, 10u);
    EXPECT_EQ(t.strokeSensitivity, 0.4000000059604645);
    EXPECT_EQ(t.swingAmplitude, 0.012);
    EXPECT_EQ(t.strokeVariance, 1.0f);
    EXPECT_EQ(t.maxPullBack, 0.5f);
    EXPECT_EQ(t.restGap, 0.003f);
    EXPECT_EQ(t.responseCurve[0], 0.0);
    EXPECT_EQ(t.responseCurve[1], 1.0);
    EXPECT_EQ(t.strokeTraces.size(), 2u);
    EXPECT_EQ(t.tipHardness, 0.7);  // the shaft has no tip of its own
    EXPECT_EQ(t.getFlecha(), &p.flecha);
    EXPECT_FALSE(t.esDeUnaPieza());

    Taco u(&p.unaPieza, &p.flecha, 0.7, 0.003f);
    EXPECT_EQ(u.getNombre(), "Acme Snooker - ");
    EXPECT_TRUE(u.esDeUnaPieza());
    EXPECT_EQ(u.getFlecha()->length, 0.8);
    EXPECT_EQ(u.getFlecha()->maker, "Acme");
    EXPECT_EQ(u.tipHardness, 0.84);

    // Copies: a one-piece copy uses its own shaft; a two-piece copy shares the catalogue's.
    Taco copiaU(u);
    EXPECT_TRUE(copiaU.esDeUnaPieza());
    EXPECT_NE(copiaU.getFlecha(), u.getFlecha());
    EXPECT_EQ(copiaU.getFlecha()->length, 0.8);
    Taco copiaT(t);
    EXPECT_EQ(copiaT.getFlecha(), &p.flecha);
    copiaT = u;
    EXPECT_TRUE(copiaT.esDeUnaPieza());
    EXPECT_EQ(copiaT.getFlecha()->tipDiameter, 0.0095f);
}

TEST(Taco, StrokeFactorSpecialityDigestAndTheBreakCueRule) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    t.strokeSensitivity = 0.0;
    EXPECT_DOUBLE_EQ(t.factorGolpe(), 1.2e-6);
    t.strokeSensitivity = 1.0;
    EXPECT_DOUBLE_EQ(t.factorGolpe(), 0.001);

    EXPECT_EQ(t.getEspecialidad(), "play");
    p.porra.speciality = "";
    p.flecha.speciality = "jump";
    EXPECT_EQ(t.getEspecialidad(), "jump");
    EXPECT_EQ(t.getHash(), md5Hex(p.porra.getHash() + p.flecha.getHash()));
    Taco u(&p.unaPieza, &p.flecha, 0.74, 0.003f);
    EXPECT_EQ(u.getHash(), md5Hex(p.unaPieza.getHash()));

    struct Caso {
        std::int16_t flecha, porra;
        const char* especialidad;
        bool rotura;
    };
    for (const Caso& c : {Caso{59, 60, "break", false}, Caso{60, 60, "break", true}, Caso{60, 61, "play", false},
                          Caso{80, 40, "break", true}}) {
        p.flecha.power = c.flecha;
        p.porra.buttPower = c.porra;
        p.porra.speciality = c.especialidad;
        EXPECT_EQ(t.esTacoRotura(), c.rotura) << c.flecha << " " << c.porra << " " << c.especialidad;
        // A break cue lifts once pushed more than 0.225 m past the rest gap.
        t.userElevation = 5.0;
        t.autoLift = 0.0;
        t.breakLift = 0.0;
        t.strokePosition = t.restGap + 0.3;
        EXPECT_TRUE(t.limitarGolpe(R));
        EXPECT_NEAR(t.breakLift, c.rotura ? 18.0 * 0.075 / 0.225 : 0.0, 1e-12);
    }
}

TEST(Taco, AppliedAimIsClampedAndReadsBackNormalised) {
    Partes p;
    MesaPrueba mesa;
    const RackBolas bolas = bolasEn({});
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    for (const auto& [pedida, esperada] : std::vector<std::pair<double, double>>{
             {0.0, 0.1}, {95.0, 88.0}, {-3.0, 0.1}, {12.5, 12.5}, {std::nan(""), 0.1}}) {
        DatosApunteTiro a;
        a.velocidad = -2.5;
        a.desvioX = 0.004;
        a.desvioY = -0.006;
        a.puntoApunte[0] = 0.2;
        a.puntoApunte[1] = -0.4;
        a.puntoApunte[2] = R;
        a.direccion = 123.0;
        a.elevacion = pedida;
        a.bandera = 1;
        t.tipHeightCorrection = 0.002;
        t.strokeStarted = false;
        t.aplicarApunte(a, mesa, bolas);
        EXPECT_EQ(t.userElevation, esperada) << pedida;
        EXPECT_EQ(t.tipHeightCorrection, 0.0);
        EXPECT_TRUE(t.strokeStarted);  // a negative speed: the cue moves backwards
        EXPECT_EQ(t.shotSpeed, -2.5);

        t.tipHeightCorrection = 0.001;
        t.autoLift = 1.5;
        DatosApunteTiro leido;
        leido.bandera = 9;
        leido.relleno[0] = 5;
        t.leerApunte(leido);
        EXPECT_EQ(leido.velocidad, -2.5);
        EXPECT_EQ(leido.desvioX, 0.004);
        EXPECT_DOUBLE_EQ(leido.desvioY, -0.005);
        EXPECT_EQ(leido.puntoApunte[0], 0.2);
        EXPECT_EQ(leido.puntoApunte[1], -0.4);
        EXPECT_EQ(leido.puntoApunte[2], R);
        EXPECT_EQ(leido.direccion, 123.0);
        EXPECT_EQ(leido.elevacion, 1.5 + esperada);
        EXPECT_EQ(leido.bandera, 0);
        EXPECT_EQ(leido.relleno[0], 0);
    }
}

TEST(Taco, TurningWrapsTheDirectionAndSpinStaysWithinTheBall) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    struct Caso {
        double desde, giro, hasta;
    };
    for (const Caso& c : {Caso{350, 20, 10}, Caso{10, -20, 350}, Caso{0, 725, 5}, Caso{0, -400, 320}, Caso{5, -5, 0},
                          Caso{0, -1e-15, 0}, Caso{359, 1, 0}}) {
        t.direction = c.desde;
        t.girar(c.giro);
        EXPECT_NEAR(t.direction, c.hasta, 1e-9) << c.desde << " " << c.giro;
        EXPECT_GE(t.direction, 0.0);
        EXPECT_LT(t.direction, 360.0);
    }

    MesaPrueba mesa;
    const RackBolas bolas = bolasEn({});
    t.tipOffsetX = 0.0;
    t.tipOffsetY = 0.0;
    t.tipHeightCorrection = 0.01;
    t.setEfecto(0.03, 0.04 - 0.01, mesa, bolas);  // asks for (0.03, 0.04): 0.05 from the centre
    EXPECT_NEAR(std::hypot(t.tipOffsetX, t.tipOffsetY), 0.85 * R, 1e-15);
    EXPECT_NEAR(t.tipOffsetX / t.tipOffsetY, 0.75, 1e-12);
    EXPECT_EQ(t.tipHeightCorrection, 0.0);
    t.setEfecto(-0.01, -0.02, mesa, bolas);  // inside: taken as asked
    EXPECT_NEAR(t.tipOffsetX, 0.85 * R * 0.6 - 0.01, 1e-15);

    // Side spin deflects the cue ball's line by the angle seen over the pivot length.
    t.direction = 90.0;
    t.tipOffsetX = 0.01;
    EXPECT_NEAR(t.direccionConDesvio(100.0), 90.0 - std::atan(0.01 / 100.8) * 180.0 / std::numbers::pi, 1e-12);
}

TEST(Taco, ContactPointLiesOnTheSphereBehindTheBall) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    t.aimPoint = {0.1, 0.2, R};
    t.direction = 0.0;  // cue pointing +x: the contact point lies towards -x
    EXPECT_NEAR((t.puntoContacto(R, 0.0) - Vector3d(0.1 - R, 0.2, R)).length(), 0.0, 1e-15);
    t.tipOffsetX = 0.01;  // left of +x is +y
    t.tipOffsetY = 0.005;
    for (double e : {0.0, 10.0, 45.0}) {
        const Vector3d c = t.puntoContacto(R, e);
        EXPECT_NEAR((c - t.aimPoint).length(), R, 1e-15) << e;
        EXPECT_NEAR(c.y, 0.2 + 0.01, 1e-15) << e;
        EXPECT_LT(c.x, 0.1);
    }
    EXPECT_GT(t.puntoContacto(R, 30.0).z, t.puntoContacto(R, 0.0).z);
    t.tipOffsetX = 1.0;  // an offset beyond the ball stays finite
    EXPECT_TRUE(std::isfinite(t.puntoContacto(R, 5.0).z));
}

namespace {

// The cue of the clearance tests: constant diameter 13 mm against the rail edges (butt diameter
// + 15 mm = tip diameter) and against balls (both diameters 13 mm, set per test).
struct CueRecto {
    Partes p;
    Taco taco;
    CueRecto() : taco(&p.porra, &p.flecha, 0.74, 0.003f) {
        p.porra.buttDiameter = 0.013 - 0.015;
        taco.direction = 90.0;  // cue pointing +y: its butt lies towards -y
        taco.aimPoint = {0.0, 0.0, R};
    }
    Vector3d atras(double e) const { return directionFromAngles(e, taco.direction).negated(); }
    double alcance() const { return 0.003 + 0.743 + 0.73 + 0.5; }
};

}  // namespace

TEST(Taco, CueRisesJustOverARailBehindTheCueBall) {
    CueRecto c;
    MesaPrueba mesa;
    const Vector3d a(-0.5, -0.3, 0.036), b(0.5, -0.3, 0.036);
    mesa.agregarBorde(a, b);
    const RackBolas bolas = bolasEn({});
    c.taco.ajustarElevacion(mesa, bolas);
    const double e = c.taco.userElevation + c.taco.autoLift;
    EXPECT_GT(c.taco.autoLift, 1.0);
    const Vector3d ct = c.taco.puntoContacto(R, e);
    const DistanciaSegmentos d = distanciaSegmentos(a, b, ct, ct + c.atras(e) * c.alcance());
    EXPECT_TRUE(d.debajo);
    EXPECT_NEAR(d.distancia, 0.0065 + 0.0005, 5e-6);

    // Nothing behind the cue ball: no lift, after the rail check and one ball check.
    MesaPrueba vacia;
    EXPECT_EQ(c.taco.ajustarElevacion(vacia, bolas), 1);
    EXPECT_EQ(c.taco.autoLift, 0.0);

    // A rail across the cue's line in plan but far above it still forces the cue over it.
    MesaPrueba alta;
    alta.agregarBorde({-0.5, -0.3, 0.5}, {0.5, -0.3, 0.5});
    c.taco.ajustarElevacion(alta, bolas);
    EXPECT_GT(c.taco.autoLift, 50.0);
}

TEST(Taco, CueRisesOverBallsBehindItButNotOverBallsOutOfPlay) {
    CueRecto c;
    c.p.porra.buttDiameter = 0.013;
    MesaPrueba mesa;
    RackBolas bolas = bolasEn({{0.0, -0.2, 0.0}, {0.0, 0.2, 0.0}, {0.05, -4.0, 0.0}});
    const int comprobaciones = c.taco.ajustarElevacion(mesa, bolas);
    EXPECT_GE(comprobaciones, 2);
    const double e = c.taco.userElevation + c.taco.autoLift;
    EXPECT_GT(c.taco.autoLift, 1.0);
    // The blocking ball's centre lies 13/2 mm + a radius + 1 mm from the cue's axis.
    const Vector3d ct = c.taco.puntoContacto(R, e);
    const Vector3d w = Vector3d(0.0, -0.2, R) - ct;
    EXPECT_NEAR(w.cross(c.atras(e)).length(), 0.0065 + R + 0.001, 1e-4);

    for (auto fuera : {&Bola::pocketed, &Bola::offTable}) {
        RackBolas otra = bolas;
        otra.balls[1].*fuera = true;
        c.taco.ajustarElevacion(mesa, otra);
        EXPECT_EQ(c.taco.autoLift, 0.0);
    }
    RackBolas ausente = bolas;
    ausente.balls[1].present = false;
    c.taco.ajustarElevacion(mesa, ausente);
    EXPECT_EQ(c.taco.autoLift, 0.0);
}

TEST(Taco, CentreHitStrikesHigherRatherThanRisingOverARail) {
    CueRecto c;
    MesaPrueba mesa;
    mesa.agregarBorde({-0.5, -0.15, 0.036}, {0.5, -0.15, 0.036});
    const RackBolas bolas = bolasEn({});
    c.taco.ajustarElevacion(mesa, bolas);
    const double sinCorregir = c.taco.autoLift;
    ASSERT_GT(sinCorregir, 4.0);

    c.taco.corregirAltura(mesa, bolas);
    EXPECT_GT(c.taco.tipHeightCorrection, 0.0);
    EXPECT_LE(c.taco.tipHeightCorrection, 0.42 * R);
    EXPECT_LT(c.taco.autoLift, sinCorregir);
    EXPECT_LE(c.taco.autoLift, 4.0 + 1e-3);

    // With the rail gone the correction comes back down.
    MesaPrueba vacia;
    c.taco.corregirAltura(vacia, bolas);
    EXPECT_LE(c.taco.tipHeightCorrection, 0.0001 + 1e-12);
    EXPECT_EQ(c.taco.autoLift, 0.0);

    // Any tip offset: only the automatic lift.
    c.taco.tipOffsetX = 0.002;
    c.taco.tipHeightCorrection = 0.0;
    c.taco.corregirAltura(mesa, bolas);
    EXPECT_EQ(c.taco.tipHeightCorrection, 0.0);
    EXPECT_GT(c.taco.autoLift, 4.0);
}

TEST(Taco, StrokeStopsAtTheClothLimitOrBendsTheShaft) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    struct Caso {
        double elevacion;
        bool sigue;
        bool dobla;
    };
    for (const Caso& c : {Caso{18.0, false, false}, Caso{17.9, true, true}, Caso{0.9, true, false}}) {
        t.userElevation = c.elevacion;
        t.autoLift = 0.0;
        t.breakLift = 0.0;
        const double a = c.elevacion * std::numbers::pi / 180.0;
        const double L = R / std::sin(a) + R - static_cast<double>(0.013f) * 0.5 / std::tan(a) + 0.003f;
        t.strokePosition = L - 0.0005;
        t.strokeVelocity = 1.0;
        t.strokeForce = 0.0;
        EXPECT_EQ(t.avanzarGolpe(0.001, R), c.sigue) << c.elevacion;
        if (!c.sigue) {
            EXPECT_EQ(t.strokePosition, L);
            EXPECT_EQ(t.strokeVelocity, 0.0);
            EXPECT_EQ(t.deflectionForce, 0.0f);
        } else {
            EXPECT_NEAR(t.strokePosition, L + 0.0005, 1e-15);
            EXPECT_EQ(t.strokeVelocity, 1.0);
        }
        if (c.dobla) {
            const float producto = static_cast<float>(std::tan(a) * (t.strokePosition - L));
            const double F = static_cast<float>(0.743);
            EXPECT_FLOAT_EQ(t.deflectionForce, static_cast<float>(3.0 * producto / (F * F * F)));
            EXPECT_GT(t.deflectionForce, 0.0f);
        } else {
            EXPECT_EQ(t.deflectionForce, 0.0f);
        }
    }
}

TEST(Taco, StrokeStepsForceIntoVelocityAndKeepsThePullBackLimit) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    t.strokeVelocity = -1.0;
    t.strokeForce = 0.55 * 100.0;  // would reverse the cue: it stops instead
    EXPECT_TRUE(t.avanzarGolpe(0.02, R));
    EXPECT_NEAR(t.strokePosition, -0.02, 1e-15);
    EXPECT_EQ(t.strokeVelocity, 0.0);
    EXPECT_EQ(t.strokeForce, 0.0);
    t.strokeForce = 0.55;
    t.avanzarGolpe(0.5, R);
    EXPECT_DOUBLE_EQ(t.strokeVelocity, 0.5);

    // Drawn back beyond the pull-back limit: the cue stays and stops.
    t.strokePosition = -0.49;
    t.strokeVelocity = -2.0;
    t.avanzarGolpe(0.01, R);
    EXPECT_EQ(t.strokePosition, -0.49);
    EXPECT_EQ(t.strokeVelocity, 0.0);

    t.setRetroceso(0.2f);
    EXPECT_NEAR(t.strokePosition, 0.003f - 0.2f + 0.001, 1e-7);
    EXPECT_EQ(t.maxPullBack, 0.2f);
}

TEST(Taco, TipTouchesTheBallAndParksAtTheContact) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    const double g = t.restGap;
    t.strokePosition = g;
    EXPECT_FALSE(t.tocaBola(R));
    t.strokePosition = g + 1e-12;
    EXPECT_TRUE(t.tocaBola(R));
    t.strokePosition = g - 0.01;
    EXPECT_FALSE(t.tocaBola(R));

    t.tipOffsetX = 0.5 * R;
    t.deflectionForce = 2.0f;
    t.breakLift = 3.0;
    t.distanciaContacto(R);
    EXPECT_TRUE(t.tocaBola(R));
    EXPECT_GT(t.strokePosition, g);
    EXPECT_EQ(t.breakLift, 3.0);
    const double contacto = t.strokePosition;
    t.strokePosition = contacto - 1e-6;
    EXPECT_FALSE(t.tocaBola(R));

    // An offset beyond the ball parks the tip at a finite position.
    t.tipOffsetX = 2.0 * R;
    t.distanciaContacto(R);
    EXPECT_TRUE(std::isfinite(t.strokePosition));
}

TEST(Taco, FollowThroughSwingsAndSettles) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    // The simulator's set-up after a 3 m/s stroke.
    const double v = 3.0;
    t.strokePosition = t.restGap + 1e-8;
    t.stopPosition = 0.125;
    t.swingAmplitude = 0.003;
    t.driveForce = 10.0 * std::log10((v + 0.2) * 10.0) + 2.0;
    t.strokeVelocity = 0.52 * v;
    t.swingsAllowed = 4;
    t.swingsDone = 0;
    t.turnAroundPosition = t.stopPosition;
    t.brakingPosition = t.stopPosition * 0.5;

    const Taco antes(t);
    t.seguirGolpe(0.0, R, 10.0);
    EXPECT_EQ(t.strokePosition, antes.strokePosition);
    EXPECT_EQ(t.strokeVelocity, antes.strokeVelocity);

    double maximo = 0.0;
    int pasos = 0;
    for (; pasos < 200000 && !(t.swingsDone > t.swingsAllowed && t.strokeVelocity == 0.0); ++pasos) {
        t.seguirGolpe(0.001, R, 10.0);
        maximo = std::max(maximo, t.strokePosition);
        ASSERT_TRUE(std::isfinite(t.strokePosition));
    }
    EXPECT_EQ(t.swingsDone, 5);
    EXPECT_EQ(t.strokeVelocity, 0.0);
    EXPECT_GT(maximo, 0.1);
    EXPECT_LT(maximo, 0.2);
    const double quieto = t.strokePosition;
    t.seguirGolpe(0.001, R, 10.0);
    EXPECT_EQ(t.strokePosition, quieto);
}

TEST(Taco, StrokeSpeedFromTheCuesSamples) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    t.strokeSensitivity = 1.0;
    for (std::uint32_t ms = 1000; ms <= 1060; ms += 5) t.anadirMuestraGolpe(ms, 2.0);
    {
        std::lock_guard<std::mutex> cerrojo(cerrojoEstimaciones());
        t.estimarVelocidades(estimacionesVelocidad());
        ASSERT_EQ(estimacionesVelocidad().size(), 5u);
        EXPECT_DOUBLE_EQ(estimacionesVelocidad()[0].velocidad, 0.001 * 4.0 / 0.010);
    }
    EXPECT_DOUBLE_EQ(t.velocidadVentana(t.copiaMuestrasGolpe()), 0.001 * 8.0 / 0.015);
    EXPECT_EQ(t.velocidadVentana({{7, 1.0}, {7, 2.0}}), 0.0);

    t.strokeVelocity = 2.0;
    t.strokeStarted = true;
    t.strokeVariance = 0.3f;
    t.reiniciarGolpe();
    EXPECT_TRUE(t.copiaMuestrasGolpe().empty());
    EXPECT_EQ(t.strokeVelocity, 0.0);
    EXPECT_FALSE(t.strokeStarted);
    EXPECT_EQ(t.strokeVariance, 1.0f);
}

TEST(Taco, CopyingStateCarriesTheAimAndTheSamples) {
    Partes p;
    Taco a(&p.porra, &p.flecha, 0.74, 0.003f);
    Taco b(&p.unaPieza, nullptr, 0.74, 0.02f);
    a.direction = 33.0;
    a.userElevation = 7.0;
    a.autoLift = 2.0;
    a.tipOffsetX = 0.003;
    a.tipHeightCorrection = 0.001;
    a.aimPoint = {1, 2, 3};
    a.maxPullBack = 0.3f;
    a.anadirMuestraGolpe(5, 1.5);
    int llamadas = 0;
    a.contactCallback = [&llamadas](Taco&) { ++llamadas; };
    b.copiarEstado(a);
    EXPECT_EQ(b.direction, 33.0);
    EXPECT_EQ(b.userElevation, 7.0);
    EXPECT_EQ(b.autoLift, 2.0);
    EXPECT_EQ(b.tipOffsetX, 0.003);
    EXPECT_EQ(b.tipHeightCorrection, 0.001);
    EXPECT_EQ(b.aimPoint, Vector3d(1, 2, 3));
    EXPECT_EQ(b.maxPullBack, 0.3f);
    EXPECT_EQ(b.copiaMuestrasGolpe().size(), 1u);
    EXPECT_EQ(b.restGap, 0.02f);  // the cue's own settings stay
    EXPECT_TRUE(b.esDeUnaPieza());
    EXPECT_FALSE(b.contactCallback);

    Taco c(a);
    c.contactCallback(c);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(c.copiaMuestrasGolpe().size(), 1u);
}

TEST(Taco, SampleAppendsRaceFreeWithCopies) {
    // One thread records the stroke as the cue controller does while others copy the cue and
    // measure it, as the strike, the simulator and a cue change do.
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    Taco destino(&p.porra, &p.flecha, 0.74, 0.003f);
    std::atomic<bool> salida{false};
    std::atomic<bool> terminado{false};
    std::thread controlador([&] {
        while (!salida) std::this_thread::yield();
        std::uint32_t ms = 0;
        while (!terminado) {
            t.anadirMuestraGolpe(++ms, 1.0);
            if (ms % 1000 == 0) t.vaciarMuestrasGolpe();
        }
        t.vaciarMuestrasGolpe();
    });
    std::thread lector([&] {
        while (!salida) std::this_thread::yield();
        for (int i = 0; i < 300; ++i) {
            Taco copia(t);
            EXPECT_LE(copia.copiaMuestrasGolpe().size(), 1000u);
            destino.copiarEstado(t);
            std::lock_guard<std::mutex> cerrojo(cerrojoEstimaciones());
            t.estimarVelocidades(estimacionesVelocidad());
        }
        terminado = true;
    });
    salida = true;
    controlador.join();
    lector.join();
    EXPECT_TRUE(t.copiaMuestrasGolpe().empty());
}

TEST(Taco, StrokeCurveDrivesTheCuesStroke) {
    Partes p;
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    CueStrokeCurve curva;
    curva.build(3.0, t.restGap, t.restGap);
    t.breakLift = 4.0;
    t.deflectionForce = 1.0f;
    ASSERT_TRUE(curva.evaluate(0.2, t));
    EXPECT_LT(t.strokePosition, 0.0);
    EXPECT_LT(t.strokeVelocity, 0.0);
    EXPECT_TRUE(t.strokeStarted);
    EXPECT_EQ(t.breakLift, 0.0);  // the tip is short of the ball
    EXPECT_EQ(t.deflectionForce, 0.0f);
    ASSERT_TRUE(curva.evaluate(curva.duracion(), t));
    EXPECT_NEAR(t.strokeVelocity, 3.0, 1e-9);
    EXPECT_TRUE(t.strokeStarted);  // never cleared by the curve
    const Taco antes(t);
    EXPECT_FALSE(curva.evaluate(curva.duracion() + 0.002, t));
    EXPECT_EQ(t.strokePosition, antes.strokePosition);
    EXPECT_EQ(t.strokeVelocity, antes.strokeVelocity);
}

namespace {

// A scene that notes the renaming rules and the loading flag in force while it loads.
struct RegistroCarga {
    std::vector<std::string> cargas;
    std::vector<std::vector<ReglaTextura>> reglas;
    std::vector<int> banderas;
    bool falla = false;
    std::vector<int> programas{7, -1};
};

class EscenaCarga : public EscenaGrafica {
public:
    explicit EscenaCarga(RegistroCarga& r) : r_(r) {}
    std::unique_ptr<EscenaGrafica> clonar() const override { return std::make_unique<EscenaCarga>(r_); }
    bool cargar(const std::string& ruta, bool, const std::vector<std::string>&) override {
        r_.cargas.push_back(ruta);
        r_.reglas.push_back(reglasTextura());
        r_.banderas.push_back(banderaCargaContenido());
        return !r_.falla;
    }
    void dibujar(ContextoDibujo*, const Vector3d*, bool, bool) override {}
    void dibujarGeometria(int, int) override {}
    void dibujarSombras(ContextoDibujo*) override {}
    void liberar() override {}
    void cargarDesdeObjetos(const EscenaGrafica&) override {}
    void paraCadaObjeto(const std::function<void(const Matrix4f&, int)>& visitar) const override {
        for (int p : r_.programas) visitar(Matrix4f{}, p);
    }

private:
    RegistroCarga& r_;
};

class EnlaceUniformes : public ShaderBinding {
public:
    int forcedProgram() const override { return -1; }
    void useProgram(int) override {}
    void setUniformMatrix(int, const char*, const Matrix4f&) override {}
    void setUniformFloat(int p, const char* nombre, float v) override {
        floats.push_back({p, nombre, v});
    }
    void setUniformFloat2(int p, const char* nombre, float a, float b) override {
        dobles.push_back({p, nombre, a});
        dobles.push_back({p, nombre, b});
    }
    struct Envio {
        int programa;
        std::string nombre;
        float valor;
    };
    std::vector<Envio> floats, dobles;
};

}  // namespace

TEST(Taco, GraphicsLoadEachPartUnderItsTextureRuleAndTheLoadingFlag) {
    RegistroCarga registro;
    instalarFabricaEscenas([&registro] { return std::make_unique<EscenaCarga>(registro); });
    Partes p;
    p.porra.gfxPath = "butt.xml";
    p.flecha.gfxPath = "shaft.xml";
    Taco t(&p.porra, &p.flecha, 0.74, 0.003f);
    setBanderaCargaContenido(0);
    ASSERT_TRUE(t.cargarGfx(false, {}));
    EXPECT_TRUE(t.gfxCargado());
    ASSERT_EQ(registro.cargas, (std::vector<std::string>{"butt.xml", "shaft.xml"}));
    ASSERT_EQ(registro.reglas[0].size(), 1u);
    EXPECT_EQ(registro.reglas[0][0].prefijo, "generic_");
    EXPECT_EQ(registro.reglas[0][0].reemplazo, "Acme Classic_");
    EXPECT_EQ(registro.reglas[0][0].extension, ".pngx");
    ASSERT_EQ(registro.reglas[1].size(), 1u);
    EXPECT_EQ(registro.reglas[1][0].reemplazo, "Acme Maple_");
    EXPECT_EQ(registro.banderas, (std::vector<int>{1, 1}));
    EXPECT_TRUE(reglasTextura().empty());
    EXPECT_EQ(banderaCargaContenido(), 0);

    // The shaders hear the shaft's bending and vibration when the cue draws.
    EnlaceUniformes enlace;
    setShaderBinding(&enlace);
    t.deflectionForce = 0.25f;
    t.vibrationOffset = {0.001, -0.002, 0.5};
    t.pintar(nullptr);
    setShaderBinding(nullptr);
    ASSERT_EQ(enlace.floats.size(), 6u);  // shaft's and butt's scene, program 7 only
    EXPECT_EQ(enlace.floats[0].programa, 7);
    EXPECT_EQ(enlace.floats[0].nombre, "deflForce");
    EXPECT_EQ(enlace.floats[0].valor, 0.25f);
    EXPECT_EQ(enlace.floats[1].nombre, "shaftLen");
    EXPECT_EQ(enlace.floats[1].valor, 0.743f);
    EXPECT_EQ(enlace.floats[2].nombre, "stiffness");
    EXPECT_EQ(enlace.floats[2].valor, 1.0f);
    ASSERT_EQ(enlace.dobles.size(), 4u);
    EXPECT_EQ(enlace.dobles[0].nombre, "deflZ");
    EXPECT_EQ(enlace.dobles[0].valor, 0.001f);
    EXPECT_EQ(enlace.dobles[1].valor, -0.002f);

    // A butt that fails to load leaves the shaft alone; the flag is restored all the same.
    EXPECT_TRUE(t.descargarGfx());
    EXPECT_FALSE(t.gfxCargado());
    registro = RegistroCarga{};
    registro.falla = true;
    setBanderaCargaContenido(7);
    EXPECT_FALSE(t.cargarGfx(false, {}));
    EXPECT_EQ(registro.cargas, std::vector<std::string>{"butt.xml"});
    EXPECT_EQ(banderaCargaContenido(), 7);
    EXPECT_TRUE(reglasTextura().empty());
    setBanderaCargaContenido(0);

    // A one-piece cue loads its butt only.
    registro = RegistroCarga{};
    p.unaPieza.gfxPath = "one.xml";
    Taco u(&p.unaPieza, nullptr, 0.74, 0.003f);
    EXPECT_TRUE(u.cargarGfx(false, {}));
    EXPECT_EQ(registro.cargas, std::vector<std::string>{"one.xml"});
    instalarFabricaEscenas({});
}

TEST(TacoMesaReal, CueOverTheShippedPoolTablesRail) {
    cuevora::test::WorkFolderScope trabajo{cuevora::test::contentDir() / "bin"};
    Mesa mesa("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
    ASSERT_TRUE(mesa.cargarFisica(R));
    Porra porra("..\\data\\cues\\butts\\classic_maple.but");
    Flecha flecha("..\\data\\cues\\shafts\\standard_13.fl");
    RackBolas bolas("..\\data\\ballsets\\pool_classic\\pool_classic.bst");
    for (Bola& b : bolas.balls) b.pocketed = true;
    Bola& blanca = bolas.getBola(bolas.cueBallIndex);
    blanca.pocketed = false;
    const double radio = blanca.radius;
    // The cue ball a millimetre from the head cushion's nose line, struck up the table: the butt
    // lies over the rail.
    blanca.position = {0.3, -mesa.largo() / 2.0 + radio + 0.001, 0.0};
    Taco t(&porra, &flecha, 0.74, 0.003f);
    EXPECT_EQ(t.tipHardness, 0.78);

    DatosApunteTiro a;
    a.velocidad = 4.0;
    a.puntoApunte[0] = blanca.position.x;
    a.puntoApunte[1] = blanca.position.y;
    a.puntoApunte[2] = radio;
    a.direccion = 90.0;
    a.elevacion = 1.0;
    t.aplicarApunte(a, mesa, bolas);
    EXPECT_EQ(t.userElevation, 1.0);
    EXPECT_GT(t.autoLift, 5.0);
    EXPECT_LT(t.autoLift, 40.0);
    const double sobreBanda = t.autoLift;

    // A centre hit: the tip rises on the ball instead of the cue rising more than 4 degrees.
    t.corregirAltura(mesa, bolas);
    EXPECT_GT(t.tipHeightCorrection, 0.0);
    EXPECT_LE(t.tipHeightCorrection, 0.42 * radio);
    EXPECT_LT(t.autoLift, sobreBanda);

    // Struck down the table the cue lies over the open cloth: nothing to clear.
    a.direccion = 270.0;
    t.aplicarApunte(a, mesa, bolas);
    EXPECT_EQ(t.autoLift, 0.0);

    // The record read back carries the lifted elevation.
    a.direccion = 90.0;
    t.aplicarApunte(a, mesa, bolas);
    DatosApunteTiro leido;
    t.leerApunte(leido);
    EXPECT_EQ(leido.elevacion, t.autoLift + 1.0);
}
