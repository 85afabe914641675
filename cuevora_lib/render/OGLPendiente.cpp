// The renderer operations whose behaviour belongs to the frame, the cameras, the graphics
// options and the table graphics: until those are built, each keeps only the renderer state the
// view and the controllers read back (the active camera, the settings), and draws nothing.
#include "render/OGL.h"

void OGL::loadTable() {}
void OGL::unloadTable() {}
void OGL::setActiveCamera(std::int32_t index) { indiceCamara_ = index; }
void OGL::updateFrame() {}
void OGL::updateCameraMode() {}
void OGL::panCamera(float, float, bool) {}
void OGL::rotateCamera(float) {}
void OGL::orbitCamera(float) {}
void OGL::updateCameraFollow() {}
void OGL::zoomCamera(float) {}
Vector3d OGL::getCameraDirection(float) { return {}; }
Vector3d OGL::getViewDirection(float, float) { return {}; }
void OGL::tiltCamera(float) {}
void OGL::selectCameraView() {}
void OGL::renderCallbackFrame() { renderGuiOnlyFrame(); }
bool OGL::isCameraAnimating() { return false; }
void OGL::setCameraControl(bool, bool) {}
bool OGL::getCameraControl() { return false; }
BolaElegida OGL::pickBall(std::int32_t, std::int32_t) { return {}; }
std::array<float, 6> OGL::getProjectionParams() { return {}; }
void OGL::clearPickedBall() {}
void OGL::resetCameraDistance() {}
void OGL::onF8Key() {}
void OGL::onF9Key() {}
void OGL::findBallAt(std::int32_t, std::int32_t) {}
void OGL::moveBallInHand(float, float, bool) {}
void OGL::placeBallInHand(float, const Vector3d&) {}
void OGL::setPanoramicView(bool, bool) {}
bool OGL::isPanoramicView() { return false; }
void OGL::setFocusView(bool) {}
void OGL::setAimCameraFlag(bool on) { banderaMira_ = on ? 1 : 0; }
void OGL::markCameraDirty() {}
void OGL::markEventPending() {}
void OGL::pumpMessageStep(const PasoFrame& paso) { paso(true, false); }
