// The choice of download server: the three locations of the list, the player's stored choice
// (the per-user setting "updates_server_location"), and a change made in the list.
#pragma once

#include <string>
#include <vector>

class UpdaterView;
struct UpdaterState;

/// The list's entries, in the order they are added; the last is the default.
inline const std::vector<std::string> SERVER_LOCATIONS = {"America", "Asia", "Europe"};

/// Fills the list, selects the stored location when it is exactly one of the entries, else
/// "Europe", and sets `state.serverLocation`. Nothing is written at start.
void fillServerLocations(UpdaterView& view, UpdaterState& state);

/// The list reports `selected`: a location other than the current one becomes the location and
/// asks a running download to start again; in every case the choice is stored (a failure to
/// store it is ignored).
void changeServerLocation(const std::string& selected, UpdaterState& state);
