// The replay manager: a menu screen listing the saved replays (the ".rpy" files of the user's
// replays folder) with, for each, its size, game type and rule set, and the total size of them
// all; the selected replay can be viewed or deleted. The names are listed at once; a loader
// thread reads each file's head and hands the details over, and the Graphics thread writes them
// into the rows once per frame. The loader sees only a copy of the rows' paths taken before it
// starts and never touches the GUI; hiding the screen asks it to stop between two files and
// waits for it. Graphics thread only, but for the loader.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/PantallaMenu.h"
#include "match/CatalogosReplay.h"

namespace CEGUI {
class Listbox;
class ListboxItem;
}  // namespace CEGUI

/// One listed replay, the user data of its row.
struct ReplayListEntry {
    /// The row; null once the row has been removed (Graphics thread only).
    CEGUI::ListboxItem* item = nullptr;
    /// Reading the file failed.
    bool unsupported = false;
    /// Full path of the file.
    std::wstring path;
    /// The size line (markup) the loader wrote.
    std::string details;
    /// Read by the loader: the file's size, the rule set's first game type and its name, or
    /// the reason the file could not be read.
    std::uint64_t size = 0;
    std::string gameType;
    std::string ruleSetName;
    std::string error;
};

class PantallaGestionReplays : public PantallaMenu {
public:
    /// Least time between two launches of a replay, milliseconds.
    static constexpr std::uint32_t viewInterval = 8000;

    /// The screen over the match engine `game` (its content catalogues and its replay loading;
    /// null in tests, which set `catalogos` and `viewer`).
    PantallaGestionReplays(Vista* view, JuegoBillar* game);
    /// Stops and waits for the loaders.
    ~PantallaGestionReplays() override;

    /// Asks every loader to stop, waits for them, then fades out as the base does.
    void hide() override;
    /// The window, the menu's layout, then the list.
    void resize(int width, int height) override;
    /// Every showing lists the folder again.
    void onShow(GUIWindow* previousWindow) override;
    /// Applies what the loaders delivered.
    void drawOverlay(float eased) override;

    /// Places the list and the total text for the present menu metrics.
    void layoutList();
    /// Lists the replays folder anew (one row per file, in listing order, the first selected)
    /// and starts a loader for the rows.
    void fillReplayList();
    /// Joins the loaders that have ended and writes the delivered details into their rows;
    /// unreadable replays go to the bottom with their own selection brush.
    void applyLoadedDetails();
    /// "_58_" and a double click: the selected replay handed to the viewer (at most once per
    /// viewInterval); its error shown in the message box.
    bool viewSelectedReplay();
    /// "_59_": asks text 303 with the path, and deletes file and row on yes.
    bool deleteSelectedReplay();
    /// Deletes the file of `entry`; removes its row only when that succeeded.
    void deleteReplay(const std::shared_ptr<ReplayListEntry>& entry);

    /// The entry of the selected row; null when none is selected.
    std::shared_ptr<ReplayListEntry> selectedEntry() const;
    /// The rows' texts, top to bottom (markup as CEGUI holds it).
    std::vector<std::string> rowTexts() const;
    /// True while a loader has not yet been joined.
    bool loading() const { return !loaders_.empty(); }

    CEGUI::Listbox* list = nullptr;        ///< one row per replay file
    CEGUI::Window* totalText = nullptr;    ///< "_463_: n.nn MB"
    WdgButtonFlash* viewButton = nullptr;  ///< "_58_"
    WdgButtonFlash* deleteButton = nullptr;  ///< "_59_"
    /// When a replay was last launched (programClock, ms); none yet when unset.
    std::uint32_t viewTime = 0;
    bool viewed = false;

    /// The content the replays are read against (the engine's lists, taken at every showing).
    CatalogosReplay catalogos;
    /// Starts the viewing of the replay file at the path (the engine's cargarReplay); throws
    /// what it throws.
    std::function<void(const std::wstring& path)> viewer;
    /// Asks the player `text`, answering through the callable (the shared box's yes/no form).
    std::function<void(const std::string& text, std::function<void(bool)> answer)> confirm;
    /// Shows an error text (the shared box).
    std::function<void(const std::string& text)> showError;

private:
    struct Loader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> done;
    };
    /// The loader's body: reads each entry in turn, until asked to stop.
    void loadReplayDetails(std::vector<std::shared_ptr<ReplayListEntry>> entries, std::string font,
                           CatalogosReplay content, std::shared_ptr<std::atomic<bool>> stop,
                           std::shared_ptr<std::atomic<bool>> done);
    void stopLoaders();
    void refreshTotal();
    void clearList();
    std::shared_ptr<ReplayListEntry> entryOf(const CEGUI::ListboxItem* item) const;

    std::vector<Loader> loaders_;
    /// Every listed entry; an entry outlives its row while a loader may still hold it.
    std::vector<std::shared_ptr<ReplayListEntry>> entries_;
    std::mutex pendingLock_;
    std::vector<std::shared_ptr<ReplayListEntry>> pending_;  ///< guarded by pendingLock_
    std::uint64_t totalBytes_ = 0;                           ///< guarded by pendingLock_
    std::vector<cegui07::EventConnection> connections_;
};
