// The background download of an online player's avatar, as the renderer starts, finds and
// deletes it. The GUI library implements the job (a thread of its own per job) and installs a
// factory; deleting a job releases its thread and its pending work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class GUIJobOnlineAvatarRetrieve_interface {
public:
    /// The job kind of avatar downloads.
    static constexpr std::int32_t TIPO_AVATAR = 3;

    GUIJobOnlineAvatarRetrieve_interface(std::int32_t id, std::string uid, std::string nombre)
        : id(id), uid(std::move(uid)), nombre(std::move(nombre)) {}
    virtual ~GUIJobOnlineAvatarRetrieve_interface() = default;
    GUIJobOnlineAvatarRetrieve_interface(const GUIJobOnlineAvatarRetrieve_interface&) = delete;
    GUIJobOnlineAvatarRetrieve_interface& operator=(const GUIJobOnlineAvatarRetrieve_interface&) = delete;

    /// Starts the download on the job's own thread.
    virtual void iniciar() = 0;
    /// Whether the job's work is over (its download has ended, or there was none to make); the
    /// renderer then lets it go. A job that cannot tell stays until it is released.
    virtual bool terminado() const { return false; }

    const std::int32_t id;                ///< from the process-wide job counter
    const std::int32_t tipo = TIPO_AVATAR;
    const std::string uid;                ///< the user's id, decimal digits
    const std::string nombre;             ///< the name part of the avatar's file name
};

/// Makes an avatar job (not started).
using FabricaTrabajoAvatar = std::function<std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface>(
    std::int32_t id, const std::string& uid, const std::string& nombre)>;

/// Installs the GUI library's factory (an empty callable removes it).
void instalarFabricaTrabajoAvatar(FabricaTrabajoAvatar fabrica);

/// A new job from the installed factory, or null when none is installed.
std::unique_ptr<GUIJobOnlineAvatarRetrieve_interface> crearTrabajoAvatar(std::int32_t id, const std::string& uid,
                                                                        const std::string& nombre);

/// The next id of the GUI's background jobs (a process-wide counter from 1; any thread).
std::int32_t siguienteIdTrabajo();
