// Installs the makers of the match screens of this library in the window system's table, so
// that SistemaVentanas::crearPantallas builds them in place of their stand-ins. A program calls
// it once before its GUI starts.
#pragma once

void instalarPantallasPartido();
