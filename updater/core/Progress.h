// The overall progress as the window shows it: the bar and the percentage in the title, and
// the remaining-time text.
#pragma once

#include <cstdint>
#include <string>

class UpdaterView;

/// Puts the overall bar at 100 * done / total (truncated, 0 to 100; 0 when `total` is not
/// positive) and sets the title to that number, at most 99 with `capAt99`, + "% - Cuevora Updater".
void showProgress(UpdaterView& view, std::int64_t done, std::int64_t total, bool capAt99);

/// "1 hour 2 minutes", "5 minutes", "59 seconds": hours and minutes from an hour on, minutes
/// from a minute on, else seconds; a unit takes "s" unless its number is exactly 1.
std::string formatRemainingTime(std::int64_t seconds);
