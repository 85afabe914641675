// The renderer's face as the GUI's owner: an interface with nothing but its destructor, through
// which the renderer object can be held and destroyed as "the GUI".
#pragma once

class GUI {
public:
    virtual ~GUI() = default;
};
