/*
 * Constructs the rule sets and puts them in the rule-set list in three batches: fixed rows, rows
 * installed at run time, then more fixed rows. A row pairs a name for error reports with a
 * closure, so no rule set exists until insertarFila calls that closure. The installed rows are
 * shared state behind a mutex, and they must be in place before loadRulesCatalogue reads them.
 */
#include "content/CatalogoReglas.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "foundation/FatalError.h"
#include "rules/Reglas10Ball.h"
#include "rules/Reglas8Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasBlackball.h"
#include "rules/ReglasCarambola.h"
#include "rules/ReglasCowboyPool.h"
#include "rules/ReglasCowboyPoolAlternate.h"
#include "rules/ReglasDrills.h"
#include "rules/ReglasEntrenamientoPool.h"
#include "rules/ReglasEntrenamientoSnooker.h"
#include "rules/ReglasOnePocket.h"
#include "rules/ReglasSnooker.h"
#include "rules/ReglasSnooker6.h"
#include "rules/ReglasSnookerCustom.h"
#include "rules/ReglasStraight.h"

namespace {

std::mutex cerrojoAdicionales;
std::vector<FilaReglas> filasAdicionales;

// Returns a copy, so the lock is not held while rule sets are constructed and an installation
// during the load cannot disturb the loop over the rows.
std::vector<FilaReglas> adicionales() {
    std::lock_guard<std::mutex> guard(cerrojoAdicionales);
    return filasAdicionales;
}

// The arguments are captured by value, so the maker owns its strings and vectors and can be called
// repeatedly. construir<ReglasCarambola>(2) gives a closure that makes a new ReglasCarambola(2) at
// each call.
template <class T, class... Args>
std::function<std::unique_ptr<ReglasBillar>()> construir(Args... args) {
    return [=] { return std::unique_ptr<ReglasBillar>(std::make_unique<T>(args...)); };
}

// Both lists are filled during static initialisation, so filasAntes must not be called from
// another file's static initialiser.
const std::vector<std::int32_t> clavesPool{1, 3, 5};
const std::vector<std::int32_t> clavesSnooker{1, 17, 19};

std::vector<FilaReglas> filasAntes() {
    return {
        {"Snooker", construir<ReglasSnooker>()},
        {"8 Ball", construir<Reglas8Ball>(std::string("8 Ball"), std::string("pool"), true)},
        {"Chinese 8 Ball", construir<Reglas8Ball>(std::string("Chinese 8 Ball"), std::string("poolchinese"), false)},
        {"9 Ball", construir<Reglas9Ball>(std::string("9 Ball"))},
        {"10 Ball", construir<Reglas10Ball>()},
        {"One Pocket", construir<ReglasOnePocket>()},
        {"Cowboy Pool", construir<ReglasCowboyPool>(std::string("pool"), std::string("Cowboy Pool"), clavesPool)},
        {"Cowboy Snooker",
         construir<ReglasCowboyPool>(std::string("snooker"), std::string("Cowboy Snooker"), clavesSnooker)},
        {"Cowboy Pool Alternate", construir<ReglasCowboyPoolAlternate>(std::string("pool"),
                                                                       std::string("Cowboy Pool Alternate"), clavesPool)},
        {"Cowboy Snooker Alternate",
         construir<ReglasCowboyPoolAlternate>(std::string("snooker"), std::string("Cowboy Snooker Alternate"),
                                              clavesSnooker)},
        {"14.1 Straight Pool", construir<ReglasStraight>()},
        {"Blackball", construir<ReglasBlackball>()},
    };
}

// One class serves four carom games, and its argument is a selector, not the number of cushions:
// "3 Cushion Billiards" passes 2 and "Carom Billiards Training" passes 3.
std::vector<FilaReglas> filasDespues() {
    return {
        {"Straight Rail Billiards", construir<ReglasCarambola>(0)},
        {"3 Cushion Billiards", construir<ReglasCarambola>(2)},
        {"1 Cushion Billiards", construir<ReglasCarambola>(1)},
        {"Carom Billiards Training", construir<ReglasCarambola>(3)},
        {"Snooker Custom", construir<ReglasSnookerCustom>()},
        {"Snooker 6 Reds", construir<ReglasSnooker6>()},
    };
}

// Constructs one rule set and inserts it; false (after the fatal report) when it throws.
bool insertarFila(const FilaReglas& fila, CatalogosContenido& catalogos) {
    try {
        std::unique_ptr<ReglasBillar> reglas = fila.crear();
        // An installed row may return null, which is turned into an ordinary failure here. A row
        // with an empty maker has already thrown std::bad_function_call one line above, and both
        // end in the same report.
        if (!reglas) throw std::runtime_error("No rule set was made");
        // A rule set whose texts live under another name ("Snooker Custom" uses "Snooker") cannot
        // load them while its base is being built; loaded now, it sorts and shows under its
        // display name instead of the missing-text mark.
        try {
            // A failure here is not fatal: the rule set is inserted all the same.
            reglas->cargarTextos();
        } catch (const std::exception&) {
        }
        insertarOrdenado(catalogos.reglas, std::move(reglas));
        return true;
    } catch (const std::exception& error) {
        fatalError("Error adding item %s: %s", fila.nombre.c_str(), error.what());
    } catch (...) {
        fatalError("Error adding item %s: %s", fila.nombre.c_str(), "unknown error");
    }
    return false;
}

}  // namespace

// Only returns the rows; they take effect once passed to instalarReglasAdicionales. The lambda
// uses one name for both the report and the constructor, so the two cannot drift apart.
std::vector<FilaReglas> filasReglasEntrenamiento() {
    // The empty type_identity tag carries the class into the generic lambda without constructing a
    // rule set.
    const auto fila = [](auto tipo, const char* nombre, const char* familia) {
        using T = typename decltype(tipo)::type;
        return FilaReglas{nombre, construir<T>(std::string(nombre), std::string(familia))};
    };
    return {
        fila(std::type_identity<ReglasEntrenamientoSnooker>{}, "Snooker training", "snooker"),
        fila(std::type_identity<ReglasEntrenamientoPool>{}, "Pool training", "pool"),
        fila(std::type_identity<ReglasEntrenamientoPool>{}, "Chinese Pool training", "poolchinese"),
        fila(std::type_identity<ReglasEntrenamientoUKPool>{}, "UK Pool training", "poolbritish"),
        FilaReglas{"Pool Drills", construir<ReglasDrillsPool>()},
        FilaReglas{"Snooker Drills 1", construir<ReglasDrillsSnooker>()},
    };
}

// Replaces the earlier rows as a whole rather than adding to them.
void instalarReglasAdicionales(std::vector<FilaReglas> filas) {
    std::lock_guard<std::mutex> guard(cerrojoAdicionales);
    filasAdicionales = std::move(filas);
}

// Stops at the first row that fails, leaving the earlier ones in the list: if the third row
// throws, two rule sets remain and no later batch is started.
void loadRulesCatalogue(const std::string&, const std::wstring&, CatalogosContenido& catalogos) {
    for (const FilaReglas& fila : filasAntes())
        if (!insertarFila(fila, catalogos)) return;
    for (const FilaReglas& fila : adicionales())
        if (!insertarFila(fila, catalogos)) return;
    for (const FilaReglas& fila : filasDespues())
        if (!insertarFila(fila, catalogos)) return;
}
