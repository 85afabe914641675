// The shipped snooker table, cloth, ball set and cue for the tests of the snooker computer
// opponent, with helpers that lay out positions, and a test opponent that exposes its
// thinking state.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/AIPlayerSnooker.h"
#include "support/TestSupport.h"

/// The opponent with its private balls and table set without thinking.
class IASnookerPrueba : public AIPlayerSnooker {
public:
    using AIPlayerSnooker::AIPlayerSnooker;
    /// Takes `bolas` as its private balls on `mesa`, as a search would see them.
    void preparar(const RackBolas& bolas, Mesa& mesa) {
        bolasIA = std::make_unique<RackBolas>(bolas);
        mesaIA = &mesa;
        nivelIA = 1;
    }
    RackBolas& privadas() { return *bolasIA; }
};

class MesaSnookerIA : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta.emplace(cuevora::test::contentDir() / "bin");
        pano = std::make_unique<Tapete>(L"..\\data\\cloths\\brennick_napped.clt");
        pano->cargar();
        pano->aplicarUso();
        mesa = std::make_unique<Mesa>("..\\data\\tables\\snooker_12ft\\ashcombe_championship_12ft.mes");
        mesa->tapete = pano.get();
        bolas = std::make_unique<RackBolas>("..\\data\\ballsets\\snooker_championship\\snooker_championship.bst");
        R = bolas->balls.at(0).radius;
        ASSERT_TRUE(mesa->cargarFisica(R));
        porra = std::make_unique<Porra>("..\\data\\cues\\butts\\ash_one_piece.but");
        flecha = std::make_unique<Flecha>("..\\data\\cues\\shafts\\standard_13.fl");
        taco = std::make_shared<Taco>(porra.get(), flecha.get(), 0.74, 0.003f);
        utiles_random::aiGenerator().reseed(5);
    }
    void TearDown() override { carpeta.reset(); }

    /// Every ball but the cue ball off the table, then the cue ball and the listed balls in
    /// play at their places (x, y; metres).
    void disponer(const Vector3d& blanca, std::initializer_list<std::pair<int, Vector3d>> lista) {
        for (Bola& b : bolas->balls) {
            b.pocketed = true;
            b.position = Vector3d(10.0 + b.number, 10.0, 0.0);
            b.detener();
        }
        Bola& c = bolas->balls.at(0);
        c.pocketed = false;
        c.position = blanca;
        for (const auto& [n, p] : lista) {
            Bola& b = bolas->balls.at(static_cast<std::size_t>(n));
            b.pocketed = false;
            b.position = p;
        }
    }

    /// A fresh opponent for the shipped cue, thinking on `hilos` workers, with rule state `e`.
    std::unique_ptr<IASnookerPrueba> oponente(const AIPlayerSnooker::EstadoReglas& e, unsigned hilos = 2) {
        auto ia = std::make_unique<IASnookerPrueba>("Bot", "", ListaCatalogo<Porra>{}, ListaCatalogo<Flecha>{}, nullptr);
        ia->setTaco(taco);
        ia->setHilosRefinado(hilos);
        ia->setEstadoReglas(e);
        return ia;
    }

    /// Rule state with the reds on (or colour `bola` on) after the break-off.
    static AIPlayerSnooker::EstadoReglas estado(int bola, int rojas, bool colorLibre = false) {
        AIPlayerSnooker::EstadoReglas e;
        e.saque = false;
        e.bolaActual = bola;
        e.colorEnJuego = bola;
        e.rojas = rojas;
        e.colorLibre = colorLibre;
        return e;
    }

    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::unique_ptr<Tapete> pano;
    std::unique_ptr<Mesa> mesa;
    std::unique_ptr<RackBolas> bolas;
    std::unique_ptr<Porra> porra;
    std::unique_ptr<Flecha> flecha;
    std::shared_ptr<Taco> taco;
    double R = 0.0;
};
