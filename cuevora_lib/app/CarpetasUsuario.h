// The player's own folders: a "Cuevora" folder in each of the user's documents, local and
// roaming application-data folders (the XDG folders of platform/UserFolders.h), the folders the
// game keeps inside them, and the paths of the two settings files. Start-up builds them once and
// makes every folder but the browser cache, parents before children; a folder that cannot be
// made ends the program.
#pragma once

#include <filesystem>
#include <vector>

/// Every user folder and settings-file path, set once by setUpUserFolders.
struct CarpetasUsuario {
    std::filesystem::path documents;    ///< documents folder + "Cuevora"
    std::filesystem::path local;        ///< local application-data folder + "Cuevora"
    std::filesystem::path roaming;      ///< roaming application-data folder + "Cuevora"
    std::filesystem::path settings;     ///< roaming + "settings"
    std::filesystem::path profiles;     ///< roaming + "profiles"
    std::filesystem::path controls;     ///< profiles + "controls" (control schemes)
    std::filesystem::path avatar;       ///< profiles + "avatar" (avatar images)
    std::filesystem::path playerNames;  ///< profiles + "playerNames" (spoken nicknames)
    std::filesystem::path screenshots;  ///< documents + "screenshots"
    std::filesystem::path replays;      ///< documents + "replays"
    std::filesystem::path webcache;     ///< roaming + "webcache" (the embedded browser's cache; not made here)
    std::filesystem::path generalIni;   ///< settings + "general.ini"
    std::filesystem::path gfxIni;       ///< settings + "gfx.ini"
};

/// The process-wide folders.
extern CarpetasUsuario carpetasUsuario;

/// Every path of the folder table from the user's three base folders.
CarpetasUsuario construirCarpetasUsuario(const std::filesystem::path& documentos,
                                         const std::filesystem::path& local,
                                         const std::filesystem::path& roaming);

/// The ten folders start-up makes, in the order it makes them (each parent before its children):
/// local, roaming, documents, settings, profiles, controls, avatar, playerNames, screenshots,
/// replays.
std::vector<std::filesystem::path> carpetasACrear(const CarpetasUsuario& carpetas);

/// Builds `carpetasUsuario` from the user's folders, makes the ten folders and sets the paths
/// the other settings use ("gfx.ini", the profiles and spoken-nickname folders). On failure:
/// fatalError "Failed to get access to user's folder", "... applications local folder", "...
/// applications roaming folder" (no such base folder) or "Directory " + path + " can not be
/// created.", and false.
bool setUpUserFolders();
