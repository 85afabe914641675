// Drawing the 2D pass in window pixels for the length of a scope: the head-up display and the
// rules' overlay draw with the origin at the lower left corner and one unit a pixel, over whatever
// the 3D pass left in the matrices. Fixed-function GL only; graphics thread only.
#pragma once

/// While it lives: an orthographic projection of 0..width by 0..height with depths 0 to 10 (the
/// HUD's panels order themselves by depth in that range) and an identity model-view, both
/// matrices pushed. Its end pops them and leaves the model-view matrix current. Enables and other
/// state are the caller's.
class ProyeccionVentana {
public:
    /// Over `width` x `height` pixels.
    ProyeccionVentana(int width, int height);
    ~ProyeccionVentana();
    ProyeccionVentana(const ProyeccionVentana&) = delete;
    ProyeccionVentana& operator=(const ProyeccionVentana&) = delete;
};
