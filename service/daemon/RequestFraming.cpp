/*
 * Works out from the bytes received so far whether an HTTP request is whole, and how long it is.
 * The head's end is found first, then its lines are scanned for the body's length, and the sum is
 * held against the input's size. Nothing is kept between calls, so each needs the input from the
 * request's first byte.
 */
#include "daemon/RequestFraming.h"

#include <algorithm>
#include <optional>

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// Lines are cut at the line feed alone, so a CRLF line still carries its carriage return at the
// end.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The end of the header block (just past its blank line), or nothing yet.
std::optional<std::size_t> headEnd(std::string_view input) {
    const std::size_t crlf = input.find("\r\n\r\n");
    const std::size_t lf = input.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::nullopt;
    // The earlier blank line wins: in "A\n\nB\r\n\r\n" the head ends at 3, and the rest belongs to
    // the body.
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

}  // namespace

RequestFrame frameRequest(std::string_view input) {
    const std::optional<std::size_t> end = headEnd(input.substr(0, MAX_REQUEST_HEAD));
    // Short input may still bring the blank line; at the limit it no longer can.
    if (!end) return {input.size() >= MAX_REQUEST_HEAD ? RequestFrame::Kind::HeadTooLarge : RequestFrame::Kind::Incomplete, 0};

    // The header lines after the request line: only the body's length matters here.
    std::string_view lines = input.substr(0, *end);
    lines.remove_prefix(std::min(lines.size(), lines.find('\n') + 1));
    std::optional<std::size_t> bodyLength;
    while (!lines.empty()) {
        const std::size_t newline = lines.find('\n');
        const std::string_view line = lines.substr(0, newline);
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalIgnoringCase(name, "transfer-encoding")) return {RequestFrame::Kind::Malformed, 0};
        if (!equalIgnoringCase(name, "content-length")) continue;
        // Twelve digits at most keep the sum below from overflowing a 64-bit size; signs and lists
        // such as "5, 5" are refused.
        if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string_view::npos)
            return {RequestFrame::Kind::Malformed, 0};
        std::size_t length = 0;
        for (const char digit : value) length = length * 10 + static_cast<std::size_t>(digit - '0');
        // A repeated header passes only when it agrees: 5 and 5 do, 5 and 6 do not.
        if (bodyLength && *bodyLength != length) return {RequestFrame::Kind::Malformed, 0};
        bodyLength = length;
    }
    const std::size_t body = bodyLength.value_or(0);
    // Tested before the arrival check, so an oversized body is refused without waiting for it.
    if (body > MAX_REQUEST_BODY) return {RequestFrame::Kind::BodyTooLarge, 0};
    if (input.size() < *end + body) return {RequestFrame::Kind::Incomplete, 0};
    // A 40-byte head with length 10 gives 50; bytes past that are not counted.
    return {RequestFrame::Kind::Complete, *end + body};
}
