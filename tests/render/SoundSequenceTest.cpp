// The referee's sequence player over a queue filled as the rules fill theirs.
#include "render/SoundSequence.h"

#include "rules/ColaLocuciones.h"
#include "sound/EventoSonido.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Reproductor {
    std::vector<const EventoSonido*> tocados;
    SoundSequence::Play play() {
        return [this](const SoundSequence::Entry& e) { tocados.push_back(e.sonido.get()); };
    }
};

}  // namespace

TEST(SoundSequence, EntriesAboveTheThresholdAreSkippedAndTheNextPlaysAtOnce) {
    const auto alto = std::make_shared<EventoSonido>();
    const auto bajo = std::make_shared<EventoSonido>();
    const auto ultimo = std::make_shared<EventoSonido>();
    ColaLocuciones cola;
    queueSharedEntry(cola, alto, 2);
    queueSharedEntry(cola, bajo, 1);
    cola.encolarPausa(500, 2);
    queueSharedEntry(cola, ultimo, 1);
    SoundSequence s(cola.tomar());
    Reproductor r;
    s.start(1000, 1, r.play());
    EXPECT_TRUE(s.started());
    EXPECT_FALSE(s.finished());
    EXPECT_EQ(s.threshold(), 1);
    EXPECT_EQ(s.index(), 1);
    EXPECT_EQ(r.tocados, std::vector<const EventoSonido*>{bajo.get()});
    // While the sound plays nothing moves; once it stops, the level-2 pause is skipped too.
    EXPECT_FALSE(s.advance(1000, true));
    EXPECT_TRUE(s.advance(1001, false));
    EXPECT_EQ(s.index(), 3);
    EXPECT_EQ(r.tocados, (std::vector<const EventoSonido*>{bajo.get(), ultimo.get()}));
    EXPECT_TRUE(s.advance(1002, false));
    EXPECT_TRUE(s.finished());
    EXPECT_FALSE(s.advance(1003, false));
    // The sequence shares its sounds with the rules.
    EXPECT_EQ(bajo.use_count(), 2);
}

TEST(SoundSequence, ASequenceWithEveryEntryAboveTheThresholdFinishesOnStart) {
    SoundSequence s;
    s.appendSound(std::make_shared<EventoSonido>(), 3);
    s.appendPause(200, 4);
    s.appendSound(std::make_shared<EventoSonido>(), 2);
    Reproductor r;
    s.start(0, 1, r.play());
    EXPECT_TRUE(s.started());
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(r.tocados.empty());

    SoundSequence vacia;
    vacia.start(0, 4, r.play());
    EXPECT_TRUE(vacia.finished());
}

TEST(SoundSequence, APauseRunsItsMillisecondsFromWhenItBegan) {
    const auto despues = std::make_shared<EventoSonido>();
    SoundSequence s;
    s.appendPause(300, 2);
    s.appendSound(despues, 2);
    Reproductor r;
    // The clock wraps during the pause.
    const std::uint32_t inicio = 0xFFFFFF00u;
    s.start(inicio, 4, r.play());
    EXPECT_EQ(s.pauseStart(), inicio);
    EXPECT_FALSE(s.advance(inicio + 299, false));
    EXPECT_EQ(s.index(), 0);
    EXPECT_TRUE(r.tocados.empty());
    EXPECT_TRUE(s.advance(inicio + 300, false));
    EXPECT_EQ(r.tocados, std::vector<const EventoSonido*>{despues.get()});

    // A restart plays from the first entry again, and a leading pause is never skipped.
    s.prependPause(100);
    s.start(5000, 0, r.play());
    EXPECT_EQ(s.index(), 0);
    EXPECT_FALSE(s.finished());
    EXPECT_TRUE(s.advance(5100, false));
    EXPECT_TRUE(s.finished());
}
