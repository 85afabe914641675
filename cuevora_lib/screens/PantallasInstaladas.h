// Installs the makers of the match screens of this library in the window system's table, so
// that SistemaVentanas::crearPantallas builds them in place of their stand-ins. A program calls
// it once before its GUI starts.
#pragma once

void instalarPantallasPartido();

/// Installs the offline program's own screens: the profile editor, the player management
/// screen and the main menu, which becomes the program's main window. The offline program calls it with the one above.
void instalarPantallasOffline();

/// Installs the online program's own screens: the profile editor, which the web page's profile
/// hand-over opens, and the room's chat, under the room screen. The offline program keeps the
/// chat's stand-in, which does nothing.
void instalarPantallasEnLinea();
