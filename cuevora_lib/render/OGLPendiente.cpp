// Renderer operations that only keep the state the view and the controllers read back.
#include "render/OGL.h"

void OGL::setActiveCamera(std::int32_t index) { indiceCamara_ = index; }
void OGL::setAimCameraFlag(bool on) { banderaMira_ = on ? 1 : 0; }
void OGL::pumpMessageStep(const PasoFrame& paso) { paso(true, false); }
