// The head-up display outside a match: every operation does nothing, queries answer zero or
// false, and the shared references a match state carries are simply released. The renderer
// holds one from its construction until a match builds the real display, and again after it.
#pragma once

#include "render/HeadUpDisplayInterface.h"

class HeadUpDisplayFake : public HeadUpDisplayInterface {
public:
    void hideAll() override {}
    void setScale(float) override {}
    void reserved3() override {}
    bool isBannerVisible() override { return false; }
    float getBannerLevel() override { return 0.0f; }
    void onMatchState(HudMatchState) override {}
    void startCountdown(std::int32_t) override {}
    void hideCountdown() override {}
    std::pair<std::int32_t, std::int32_t> getTurn() override { return {0, 0}; }
    void setTurn(std::int32_t, std::int32_t) override {}
    void setFps(float) override {}
    float getScale() override { return 0.0f; }
    void render() override {}
    void setScreenSize(std::int32_t, std::int32_t) override {}
    void setShotClockLimit(float) override {}
    void hideAnnouncement(bool) override {}
    void setMatchResult(std::int32_t, std::shared_ptr<ResultadoPartido>) override {}
    void showBanner(std::int32_t) override {}
    void fadeOutBanner(std::int32_t) override {}
    void disableScoreboard() override {}
    void setStatusRight(const std::string&) override {}
    void hideStatusRight() override {}
    void showShotSensitivity(float, std::int32_t) override {}
    void setStatusLeft(const std::string&) override {}
    void hideStatusLeft(bool) override {}
    void showMessage(const std::string&, std::int32_t) override {}
    void hideMessage(bool) override {}
    void showTurnOptions(bool) override {}
    void hideTurnOptions(bool) override {}
    void setClockValue(double) override {}
    void clearClockValue() override {}
    void reserved32(std::int32_t) override {}
    void hideShotClock(bool) override {}
};
