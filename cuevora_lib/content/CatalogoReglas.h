// The rules catalogue: every rule set the game offers, constructed once at start-up with its
// name, game type and options and kept in the rule-set list. Unlike the other catalogues it
// reads no files. The list is ordered like every catalogue; rule sets carry no prices, so it
// ends up ordered by their display names in the language of start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/CatalogosContenido.h"

/// One rule set of the catalogue: the identifier its failure is reported under, and its maker.
struct FilaReglas {
    std::string nombre;
    std::function<std::unique_ptr<ReglasBillar>()> crear;
};

/// Installs the program's own further rule sets (the offline program's training and drill
/// sets), in their order; they are constructed after "Blackball" and before "Straight Rail
/// Billiards". An empty list removes them.
void instalarReglasAdicionales(std::vector<FilaReglas> filas);

/// The offline program's training sets, in catalogue order: "Snooker training" ("snooker"),
/// "Pool training" ("pool"), "Chinese Pool training" ("poolchinese"), "UK Pool training"
/// ("poolbritish").
std::vector<FilaReglas> filasReglasEntrenamiento();

/// Constructs the rule sets in table order ("Snooker", "8 Ball", "Chinese 8 Ball", "9 Ball",
/// "10 Ball", "One Pocket", the four cowboy games, "14.1 Straight Pool", "Blackball", the
/// installed further sets, the four carom games, "Snooker Custom", "Snooker 6 Reds") and
/// inserts each into the rule-set list. The extension and folder are ignored. A rule set whose
/// constructor throws is reported through fatalError ("Error adding item <name>: <error>").
void loadRulesCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
