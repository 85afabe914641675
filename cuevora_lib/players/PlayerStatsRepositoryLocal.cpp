#include "players/PlayerStatsRepositoryLocal.h"

#include <utility>

PlayerStatsRepositoryLocal::PlayerStatsRepositoryLocal(std::string identificador_, std::wstring ruta_)
    : identificador(std::move(identificador_)), ruta(std::move(ruta_)) {}
