// Texts shown for a while: TextoTemporal fades in when shown, stays for a given time (or
// without limit) and fades out, through its fade effect; TextFXBlink makes any text pulse a
// number of times (or for ever). Both only change the alpha. Times are milliseconds of the
// program clock, compared in unsigned 32-bit arithmetic. Graphics thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/TextGL.h"

class TextoTemporal : public TextGL {
public:
    /// "Without limit" as a time to show and as a remaining time.
    static constexpr std::uint32_t kForever = 0xFFFFFFFFu;

    /// The fade: alpha rises over fadeIn, holds, and falls over fadeOut as the remaining time
    /// runs out.
    class TextFXFade : public TextGLHandler {
    public:
        TextFXFade(std::uint32_t fadeInMs, std::uint32_t fadeOutMs);

        void update() override;
        /// showFor(kForever, true).
        void start() override;
        /// At once: hidden with alpha 0; otherwise the remaining time shrinks to the fade-out.
        void stop(bool immediate) override;
        bool isActive() const override { return remaining != 0; }
        /// Shows for `ms` (kForever: without limit): a hidden text starts its fade-in now; a
        /// shown one is left as it is unless `restart`, which gives it a new remaining time
        /// fadeOut + max(ms, fadeIn) without a second fade-in. Returns the remaining time.
        std::uint32_t showFor(std::uint32_t ms, bool restart);

        std::uint32_t fadeIn;          ///< ms
        std::uint32_t fadeOut;         ///< ms
        std::uint32_t start_ = 0;      ///< program clock when the current showing began
        std::uint32_t remaining = 0;   ///< ms until gone; 0 hidden; kForever (and near) no limit
        std::uint32_t lastUpdate = 0;  ///< program clock of the previous update
    };

    /// A hidden text in `font` with the two fade times.
    TextoTemporal(std::shared_ptr<FTFont> font, std::uint32_t fadeInMs, std::uint32_t fadeOutMs,
                  const std::string& text);

    /// The own alpha times the fade's.
    float getAlpha() const override;
    /// Nothing: the effects advance when drawn.
    void update() override {}
    /// Shown without limit: showFor(kForever, true).
    void show() override;
    /// Makes the text active, starts every effect in list order, then the fade's showFor; returns
    /// the remaining time.
    std::uint32_t showFor(std::uint32_t ms, bool restart);
    /// Active while its fade or another effect is: a text whose time ran out is gone, although
    /// it was never hidden.
    bool isActive() const override;

    TextFXFade& fade() { return *fade_; }

private:
    TextFXFade* fade_;  // the first effect, owned by the effect list
};

/// A pulse of the alpha: a triangle from 0 up to 1 and back over each period of firstPart +
/// secondPart ms, `count` times (0: for ever), ending at full alpha in the middle of the last.
class TextFXBlink : public TextGLHandler {
public:
    TextFXBlink(std::uint32_t firstPart, std::uint32_t secondPart, std::uint32_t count);

    void update() override;
    /// The pulse begins now.
    void start() override;
    void stop(bool) override {}
    bool isActive() const override { return true; }

    std::uint32_t firstPart;
    std::uint32_t secondPart;
    std::uint32_t count;
    std::uint32_t start_ = 0;  ///< program clock when the text was shown
};
