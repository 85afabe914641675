/*
 * Walks a queue of sounds and pauses without a timer or thread of its own. The start call plays
 * the first entry the threshold admits; the caller then keeps calling advance, which steps on
 * through playFrom once the current entry is over. When playFrom runs off the end it sets the
 * finished flag, and advance returns false from then on.
 */
#include "render/SoundSequence.h"

#include <algorithm>
#include <utility>

void SoundSequence::appendSound(std::shared_ptr<EventoSonido> sound, std::int32_t level) {
    queueSharedEntry(cola_, std::move(sound), level);
}

void SoundSequence::appendPause(std::int32_t ms, std::int32_t level) { cola_.encolarPausa(ms, level); }

void SoundSequence::prependPause(std::int32_t ms) { cola_.items.insert(cola_.items.begin(), Entry{nullptr, ms, 0}); }

void SoundSequence::start(std::uint32_t now, std::int32_t threshold, Play play) {
    cola_.banderas[0] = 1;
    cola_.banderas[1] = 0;
    cola_.tiempos[2] = threshold;
    setIndex(0);
    play_ = std::move(play);
    playFrom(now, 0);
}

void SoundSequence::playFrom(std::uint32_t now, std::int32_t i) {
    const auto count = static_cast<std::int32_t>(cola_.items.size());
    setIndex(i);
    for (; i >= 0 && i < count; i = index()) {
        const Entry& entry = cola_.items[static_cast<std::size_t>(i)];
        // A level equal to the threshold still plays: with threshold 1, levels 0 and 1 play and
        // level 2 is skipped.
        if (threshold() >= entry.prioridad) {
            if (entry.sonido) {
                if (play_) play_(entry);
            } else {
                cola_.tiempos[0] = static_cast<std::int32_t>(now);
            }
            return;
        }
        setIndex(index() + 1);
    }
    cola_.banderas[1] = 1;
}

const SoundSequence::Entry* SoundSequence::current() const {
    const std::int32_t i = index();
    if (i < 0 || i >= static_cast<std::int32_t>(cola_.items.size())) return nullptr;
    return &cola_.items[static_cast<std::size_t>(i)];
}

bool SoundSequence::advance(std::uint32_t now, bool soundPlaying) {
    if (!started() || finished()) return false;
    const Entry* entry = current();
    if (entry) {
        // The unsigned difference survives a clock wrap, and a negative pause counts as 0 ms.
        const bool over = entry->sonido ? !soundPlaying : now - pauseStart() >= static_cast<std::uint32_t>(std::max(entry->retardoMs, 0));
        if (!over) return false;
    }
    setIndex(index() + 1);
    playFrom(now, index());
    return true;
}
