// The renderer operations whose behaviour belongs to the picking: until it is built, each keeps
// only the renderer state the view and the controllers read back, and draws nothing.
#include "render/OGL.h"

void OGL::setActiveCamera(std::int32_t index) { indiceCamara_ = index; }
BolaElegida OGL::pickBall(std::int32_t, std::int32_t) { return {}; }
void OGL::clearPickedBall() {}
void OGL::findBallAt(std::int32_t, std::int32_t) {}
void OGL::setAimCameraFlag(bool on) { banderaMira_ = on ? 1 : 0; }
void OGL::pumpMessageStep(const PasoFrame& paso) { paso(true, false); }
