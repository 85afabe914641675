/*
 * Turns raw counts into the bar position, the title's percentage and the remaining-time text.
 */
#include "core/Progress.h"

#include "core/UpdaterView.h"

#include <algorithm>

namespace {

std::string counted(std::int64_t number, const char* unit) {
    std::string text = std::to_string(number) + " " + unit;
    if (number != 1) text += "s";
    return text;
}

}  // namespace

void showProgress(UpdaterView& view, std::int64_t done, std::int64_t total, bool capAt99) {
    int position = 0;
    if (total > 0) {
        // Starting from 100.0 keeps the arithmetic in floating point: 1 of 3 gives 33, where
        // integer division would give 0. Clamping precedes the cast.
        const double exact = 100.0 / total * done;
        position = static_cast<int>(std::clamp(exact, 0.0, 100.0));
    }
    view.setBar(UpdaterControl::OverallBar, position);
    view.setTitle(std::to_string(std::min(position, capAt99 ? 99 : 100)) + "% - Cuevora Updater");
}

std::string formatRemainingTime(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    // 3725 seconds give "1 hour 2 minutes"; the 5 left over are dropped.
    if (hours >= 1) return counted(hours, "hour") + " " + counted(minutes, "minute");
    if (minutes > 0) return counted(minutes, "minute");
    return counted(seconds % 60, "second");
}
