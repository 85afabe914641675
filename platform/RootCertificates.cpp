#include "platform/RootCertificates.h"

#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr std::string_view beginMark = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view endMark = "-----END CERTIFICATE-----";

// A bundle holds a few hundred certificates; anything far larger is not a bundle.
constexpr std::uintmax_t maxBundleBytes = 16u << 20;

}  // namespace

std::filesystem::path systemCaBundlePath() { return "/etc/ssl/certs/ca-certificates.crt"; }

std::vector<std::string> rootCertificatesPem(const std::filesystem::path& bundle) {
    std::vector<std::string> certificates;
    std::error_code error;
    const auto size = std::filesystem::file_size(bundle, error);
    if (error || size > maxBundleBytes) return certificates;
    std::ifstream in(bundle, std::ios::binary);
    if (!in) return certificates;
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::size_t from = 0;
    for (;;) {
        const std::size_t begin = text.find(beginMark, from);
        if (begin == std::string::npos) break;
        const std::size_t end = text.find(endMark, begin + beginMark.size());
        if (end == std::string::npos) break;
        const std::size_t after = end + endMark.size();
        certificates.push_back(text.substr(begin, after - begin) + "\n");
        from = after;
    }
    return certificates;
}

}  // namespace platform
