#include "app/VersionSoftware.h"

#include "app/InformeFatal.h"
#include "app/ProcessGlobals.h"
#include "foundation/WebRequest.h"
#include "platform/MessageBox.h"
#include "platform/OpenLink.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::string> components(const std::string& version) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Shorter texts are lower; texts of one length go by their first differing (signed) character.
int compareTexts(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<signed char>(a[i]);
        const auto y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::size_t digitRun(const std::string& component) {
    std::size_t n = 0;
    while (n < component.size() && component[n] >= '0' && component[n] <= '9') ++n;
    return n;
}

std::string member(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) return {};
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

}  // namespace

int compararVersiones(const std::string& a, const std::string& b) {
    const std::vector<std::string> left = components(a);
    const std::vector<std::string> right = components(b);
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] == right[i]) continue;
        const std::size_t l = digitRun(left[i]);
        const std::size_t r = digitRun(right[i]);
        if (const int digits = compareTexts(left[i].substr(0, l), right[i].substr(0, r)); digits != 0) return digits;
        return compareTexts(left[i].substr(l), right[i].substr(r));
    }
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

void checkSoftwareVersion() {
    const SitioMiembros sitio = sitioMiembrosInstalacion();
    std::vector<std::uint8_t> body;
    if (!webRequest(sitio.host, SOFTWARE_VERSION_PATH, body, "", sitio.puerto, "application/json",
                    sitio.ajustesPeticion()) ||
        body.empty())
        return;

    rapidjson::Document reply;
    reply.Parse(reinterpret_cast<const char*>(body.data()), body.size());
    if (reply.HasParseError() || !reply.IsObject()) return;
    const auto min = reply.FindMember("min");
    const auto max = reply.FindMember("max");
    if (min == reply.MemberEnd() || max == reply.MemberEnd() || !min->value.IsString() || !max->value.IsString())
        return;

    const bool out = compararVersiones(PROGRAM_VERSION, min->value.GetString()) == -1 ||
                     compararVersiones(PROGRAM_VERSION, max->value.GetString()) == 1;
    if (!out) return;
    const std::string minToUpdate = member(reply, "minToUpdate");
    if (minToUpdate.empty() || compararVersiones(PROGRAM_VERSION, minToUpdate) != -1) {
        processGlobals.updateAvailable = 1;
        return;
    }

    const std::string address = sitio.direccion();
    const platform::MessageBoxAnswer answer = platform::showMessageBox(
        {errorTexts.getText(10), errorTexts.getTextWithArgs(12, {PROGRAM_VERSION, address}),
         platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Information});
    if (answer == platform::MessageBoxAnswer::Yes) platform::openLink(address);
    terminarProceso(0);
}
