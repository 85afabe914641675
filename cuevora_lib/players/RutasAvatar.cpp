#include "players/RutasAvatar.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <vector>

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

namespace {

bool esDecimal(const std::string& texto) {
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool esAlfanumerico(const std::string& texto) {
    return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::tolower(c); });
    return texto;
}

}  // namespace

void purgarAvataresAntiguos(const std::string& id, const std::string& hashActual) {
    // The id comes from the server: only a plain number is looked for, never used as a pattern.
    if (!esDecimal(id)) return;
    namespace fs = std::filesystem;
    const fs::path carpeta = fs::path(wideToUtf8(getCarpetaAvatar()));
    const std::string sufijo = "_online.png";
    std::error_code error;
    std::vector<fs::path> borrar;
    for (fs::directory_iterator it(carpeta, error), fin; !error && it != fin; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string nombre = it->path().filename().string();
        // id "_" digest "_online.png", the suffix in any letter case; a digest has at least two
        // characters (a name with one is no cached picture of ours).
        if (nombre.size() <= id.size() + 1 + sufijo.size()) continue;
        if (minusculas(nombre.substr(nombre.size() - sufijo.size())) != sufijo) continue;
        if (nombre.compare(0, id.size() + 1, id + "_") != 0) continue;
        const std::string digest = nombre.substr(id.size() + 1, nombre.size() - sufijo.size() - id.size() - 1);
        if (digest.size() >= 2 && esAlfanumerico(digest) && digest != hashActual) borrar.push_back(it->path());
    }
    for (const fs::path& archivo : borrar) fs::remove(archivo, error);
}
