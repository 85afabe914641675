// The profile editor's interface lives with the window system, which opens the editor for the
// web page's profile; the screens keep including it from here.
#pragma once

#include "gui/EditorPerfil.h"
