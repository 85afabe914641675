// Material name prefixes of the scene loader: while they are registered, an object whose chosen
// model material is "name" takes the first material of the model named prefix + "name"
// instead (the table registers its own variants just before its scene loads and removes them
// right after). One process-wide list, in registration order, guarded by its own lock.
#pragma once

#include <string>
#include <vector>

/// Appends `prefijo` to the list.
void anadirPrefijoMaterial(std::string prefijo);
/// Removes every prefix.
void quitarPrefijosMaterial();
/// A copy of the prefixes, in registration order.
std::vector<std::string> prefijosMaterial();
