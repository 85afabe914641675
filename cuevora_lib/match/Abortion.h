// Thrown on the Model thread by every hand-over with the view once the Graphics side has asked
// the match manager to give up (the window closed or the graphics loop failed). It ends the
// session and the model loop; it is the normal end of the program's match side, not an error.
#pragma once

#include <stdexcept>

class Abortion : public std::runtime_error {
public:
    /// "Aborted."
    Abortion() : std::runtime_error("Aborted.") {}
};
