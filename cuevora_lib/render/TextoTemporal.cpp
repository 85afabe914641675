/*
 * Counts down how long a text stays shown and turns that into an alpha factor, using the program
 * clock cut to 32 bits. Showing a text starts its effects and gives the fade a remaining time;
 * later updates subtract the time since the previous one and set the alpha that the text
 * multiplies with its own. The text goes inactive once that count is 0 and no other effect reports
 * itself active.
 */
#include "render/TextoTemporal.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t now() { return static_cast<std::uint32_t>(platform::programClockMs()); }

}  // namespace

TextoTemporal::TextFXFade::TextFXFade(std::uint32_t fadeInMs, std::uint32_t fadeOutMs)
    : fadeIn(fadeInMs), fadeOut(fadeOutMs) {}

std::uint32_t TextoTemporal::TextFXFade::showFor(std::uint32_t ms, bool restart) {
    if (remaining != 0 && !restart) return remaining;
    if (remaining == 0) start_ = lastUpdate = now();
    // With kForever and a nonzero fadeOut the unsigned sum wraps below ms: a fadeOut of 500 gives
    // 499, so kForever is stored instead. A finite 2000 with a fadeIn of 300 stores 2500.
    const std::uint32_t sum = fadeOut + std::max(ms, fadeIn);
    remaining = sum < ms ? kForever : sum;
    return remaining;
}

void TextoTemporal::TextFXFade::start() { showFor(kForever, true); }

void TextoTemporal::TextFXFade::stop(bool immediate) {
    if (immediate) {
        remaining = 0;
        state[kAlpha] = 0.0f;
    } else {
        remaining = std::min(remaining, fadeOut);
    }
}

void TextoTemporal::TextFXFade::update() {
    if (remaining == 0) return;
    const std::uint32_t t = now();
    // Unsigned subtraction stays right across a clock wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::uint32_t elapsed = t - lastUpdate;
    remaining = elapsed < remaining ? remaining - elapsed : 0;
    const std::uint32_t shown = t - start_;
    float alpha = 1.0f;
    // Either comparison can hold only for a nonzero fade time, so neither division meets 0.
    if (shown < fadeIn)
        alpha = std::min(1.0f, static_cast<float>(shown) / static_cast<float>(fadeIn));
    else if (remaining < fadeOut)
        alpha = std::max(0.0f, static_cast<float>(remaining) / static_cast<float>(fadeOut));
    state[kAlpha] = std::clamp(alpha, 0.0f, 1.0f);
    lastUpdate = t;
}

TextoTemporal::TextoTemporal(std::shared_ptr<FTFont> font, std::uint32_t fadeInMs, std::uint32_t fadeOutMs,
                             const std::string& text)
    : TextGL(std::move(font), text) {
    auto fade = std::make_unique<TextFXFade>(fadeInMs, fadeOutMs);
    // Taken before the move, which empties the local owner.
    fade_ = fade.get();
    addEffect(std::move(fade));
}

float TextoTemporal::getAlpha() const { return state[kAlpha] * fade_->state[kAlpha]; }

void TextoTemporal::show() { showFor(kForever, true); }

std::uint32_t TextoTemporal::showFor(std::uint32_t ms, bool restart) {
    active = true;
    for (const auto& effect : getEffects()) effect->start();
    return fade_->showFor(ms, restart);
}

bool TextoTemporal::isActive() const {
    for (const auto& effect : getEffects())
        if (effect->isActive()) return true;
    return false;
}

TextFXBlink::TextFXBlink(std::uint32_t first, std::uint32_t second, std::uint32_t countIn)
    : firstPart(first), secondPart(second), count(countIn) {}

void TextFXBlink::start() { start_ = now(); }

void TextFXBlink::update() {
    const std::uint64_t period = std::uint64_t{firstPart} + secondPart;
    if (period == 0) {
        state[kAlpha] = 1.0f;
        return;
    }
    const std::uint32_t t = now();
    const float d = static_cast<float>(t - start_) / static_cast<float>(period);
    const float f = d - std::floor(d);
    float alpha = f < 0.5f ? 2.0f * f : 2.0f - 2.0f * f;
    // With parts of 300 and 200 and a count of 2, alpha is 0.5 at 125 ms and holds at 1 from 1250
    // ms, where the triangle peaks anyway, so there is no jump.
    if (count != 0 && d >= static_cast<float>(count) + 0.5f) alpha = 1.0f;
    state[kAlpha] = alpha;
}
