#include "players/RutasAvatar.h"

#include <cctype>
#include <mutex>

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/UserFolders.h"

namespace {

std::mutex& cerrojoCarpeta() {
    static std::mutex cerrojo;
    return cerrojo;
}

std::wstring& carpetaInstalada() {
    static std::wstring carpeta;
    return carpeta;
}

}  // namespace

void setCarpetaAvatar(const std::wstring& carpeta) {
    std::lock_guard<std::mutex> cerrojo(cerrojoCarpeta());
    carpetaInstalada() = carpeta;
}

std::wstring getCarpetaAvatar() {
    {
        std::lock_guard<std::mutex> cerrojo(cerrojoCarpeta());
        if (!carpetaInstalada().empty()) return carpetaInstalada();
    }
    return utf8ToWide((platform::roamingAppDataFolder() / "Cuevora" / "profiles" / "avatar").string());
}

std::wstring rutaEnCarpetaAvatar(const std::string& nombreArchivo) {
    return getCarpetaAvatar() + L"/" + utf8ToWide(componenteNombreArchivo(nombreArchivo));
}

std::wstring rutaAvatarOnline(std::uint32_t pub_uid, const std::string& avatarHash) {
    std::string digitos;
    for (const char c : avatarHash)
        if (std::isxdigit(static_cast<unsigned char>(c))) digitos += c;
    return rutaEnCarpetaAvatar(std::to_string(pub_uid) + "_" + digitos + "_online.png");
}
