// Something the GUI draws with the program's own OpenGL code inside CEGUI's rendering: a
// geometry buffer calls `draw` under the screen projection (origin bottom left, y up, one unit
// a pixel, depth test off).
#pragma once

class DrawableInterface {
public:
    virtual ~DrawableInterface() = default;
    /// Draws the object in screen pixels.
    virtual void draw() = 0;
};
