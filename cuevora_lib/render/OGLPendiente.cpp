// The renderer operations whose behaviour belongs to the cameras, the picking and the table
// graphics: until those are built, each keeps only the renderer state the
// view and the controllers read back (the active camera, the settings), and draws nothing.
#include "render/OGL.h"

void OGL::setActiveCamera(std::int32_t index) { indiceCamara_ = index; }
void OGL::updateCameraMode() {}
void OGL::updateCameraFollow() {}
void OGL::selectCameraView() {}
BolaElegida OGL::pickBall(std::int32_t, std::int32_t) { return {}; }
void OGL::clearPickedBall() {}
void OGL::findBallAt(std::int32_t, std::int32_t) {}
void OGL::setPanoramicView(bool, bool) {}
void OGL::setFocusView(bool) {}
void OGL::setAimCameraFlag(bool on) { banderaMira_ = on ? 1 : 0; }
void OGL::pumpMessageStep(const PasoFrame& paso) { paso(true, false); }
