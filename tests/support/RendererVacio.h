// A renderer whose every operation does nothing and answers zero, false or empty: the base of
// renderer doubles in tests of the view, the screens and the controllers, which override the
// few operations they watch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Renderer.h"

namespace cuevora::test {

class RendererVacio : public Renderer {
public:
    void pasteText(const std::string&) override {}
    std::string copySelectedText(bool) override { return {}; }
    void resize(std::int32_t, std::int32_t, std::int32_t) override {}
    void reservedOperation() override {}
    void initCameras() override {}
    void loadResources() override {}
    void renderGuiOnlyFrame() override {}
    void loadTable() override {}
    void unloadTable() override {}
    void setLoadingProgress(const std::string&, float) override {}
    void resetHudState() override {}
    void resetAndUpdate() override {}
    void refreshScene() override {}
    void resetHud() override {}
    void setActiveCamera(std::int32_t) override {}
    void updateFrame() override {}
    void updateCameraMode() override {}
    void setBallIndexList(const std::vector<std::int32_t>&) override {}
    void refreshHudTimers() override {}
    void createGui() override {}
    ObjetosEscena getSceneObjects() override { return {}; }
    void panCamera(float, float, bool) override {}
    void rotateCamera(float) override {}
    void orbitCamera(float) override {}
    void updateCameraFollow() override {}
    void zoomCamera(float) override {}
    Vector3d getCameraDirection(float) override { return {}; }
    Vector3d getViewDirection(float, float) override { return {}; }
    void tiltCamera(float) override {}
    void selectCameraView() override {}
    void renderCallbackFrame() override {}
    void togglePauseScreen() override {}
    void showPauseScreen() override {}
    void hidePauseScreen() override {}
    void showShotSensitivity() override {}
    void refreshHudPlayers() override {}
    void onF12Key() override {}
    void openChatInput() override {}
    void hideChat() override {}
    void closeChatInput() override {}
    bool isChatInputActive() override { return false; }
    bool isMessageBoxVisible() override { return false; }
    void showInGameWindow(bool, std::int32_t) override {}
    bool isCameraAnimating() override { return false; }
    void setCameraControl(bool, bool) override {}
    bool getCameraControl() override { return false; }
    void setBloom(bool) override {}
    void setFixedDepthOfField(bool) override {}
    void setVsync(bool) override {}
    void setSmaa(std::int32_t) override {}
    void setBlur(bool) override {}
    void setBlurQuality(std::int32_t) override {}
    void cycleSsao() override {}
    void setAntialiasing(std::int32_t) override {}
    bool toggleDebugFlag() override { return false; }
    std::int32_t cycleShotAidMode() override { return 0; }
    bool toggleShotAid() override { return false; }
    void showMouseCursor(bool) override {}
    void setSoundLevel(const NivelSonido&) override {}
    BolaElegida pickBall(std::int32_t, std::int32_t) override { return {}; }
    std::array<float, 6> getProjectionParams() override { return {}; }
    bool injectMousePosition(float, float) override { return false; }
    void clearPickedBall() override {}
    void injectMouseButton(std::int32_t, std::int32_t) override {}
    void scrollChatUp() override {}
    void scrollChatDown() override {}
    bool changeHudScale(float) override { return false; }
    bool injectMouseWheel(float) override { return false; }
    void resetCameraDistance() override {}
    void onF8Key() override {}
    void onF9Key() override {}
    bool isReplayMenuVisible() override { return false; }
    void findBallAt(std::int32_t, std::int32_t) override {}
    void moveBallInHand(float, float, bool) override {}
    void placeBallInHand(float, const Vector3d&) override {}
    void updateHudShotClock() override {}
    void flashWindow() override {}
    std::int32_t toggleViewMode() override { return 0; }
    bool setBackgroundVisible(bool) override { return false; }
    void setPanoramicView(bool, bool) override {}
    bool isPanoramicView() override { return false; }
    void setFocusView(bool) override {}
    void showReplayScreen(bool) override {}
    void closeWelcomeScreen() override {}
    void showHudMessage(const std::string&) override {}
    bool applyGraphicsConfig(const GraphicsConfig&) override { return false; }
    bool applyDisplayMode() override { return false; }
    void applySoundSettings(const VolumenesSonido&) override {}
    bool isReplayScreenEnabled() override { return false; }
    void toggleReplayScreenEnabled() override {}
    void setAimCameraFlag(bool) override {}
    void markCameraDirty() override {}
    void adjustExposure(float) override {}
    void adjustGamma(float) override {}
    void adjustGrayMix(float) override {}
    void requestNewRack() override {}
    std::int32_t requestOnlineAvatar(const std::string&, const std::string&, std::string&) override { return -1; }
    GUIJobOnlineAvatarRetrieve_interface* findAvatarEntry(std::int32_t) override { return nullptr; }
    bool releaseAvatarEntry(std::int32_t) override { return false; }
    void markEventPending() override {}
    void pumpMessageStep(const PasoFrame&) override {}
    void getGraphicsConfig(GraphicsConfig&) override {}
};

}  // namespace cuevora::test
