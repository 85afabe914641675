#include "scene/LzmaCodec.h"

#include "scene/ModelFileError.h"

#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

void* sdkAlloc(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void sdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {sdkAlloc, sdkFree};

constexpr std::size_t kSizeBytes = 8;
// The SDK's decoder needs this many stream bytes before it can start (its range coder's
// initial bytes); a shorter stream is a truncated file.
constexpr std::size_t kRangeCoderInitBytes = 5;
// Largest dictionary window allocated ahead of decoding; bigger windows grow with the output.
constexpr std::size_t kReserveLimit = 16u << 20;

[[noreturn]] void fail(int code, const std::string& what) {
    throw ModelFileError("LZMA error " + std::to_string(code) + ": " + what, code);
}

std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Frees the decoder's probability tables however decoding ends.
struct DecoderProbs {
    CLzmaDec dec;
    DecoderProbs() { LzmaDec_Construct(&dec); }
    ~DecoderProbs() { LzmaDec_FreeProbs(&dec, &g_alloc); }
};

}  // namespace

std::vector<std::uint8_t> LzmaCodec::compress(const std::vector<std::uint8_t>& body, bool ventanaDelCuerpo) {
    if (body.size() > kMaxBodyBytes) fail(SZ_ERROR_PARAM, "model body too large to store");

    const std::size_t capacity = body.size() + body.size() / 3 + 128;
    std::vector<std::uint8_t> out(kHeaderBytes + capacity);
    SizeT streamSize = 0;
    SizeT propsSize = LZMA_PROPS_SIZE;
    SRes res = SZ_ERROR_FAIL;
    for (int level = 5; level >= 0 && res != SZ_OK; --level) {
        // The settings of the SDK's one-call LzmaCompress with every tuning argument at its
        // default, at this level.
        CLzmaEncProps props;
        LzmaEncProps_Init(&props);
        props.level = level;
        if (ventanaDelCuerpo)
            props.reduceSize = static_cast<UInt32>(std::min<std::size_t>(body.size(), 0xFFFFFFFFu));
        streamSize = capacity;
        propsSize = LZMA_PROPS_SIZE;
        res = LzmaEncode(out.data() + kHeaderBytes, &streamSize, body.data(), body.size(), &props,
                         out.data() + kSizeBytes, &propsSize, 0, nullptr, &g_alloc, &g_alloc);
    }
    if (res == SZ_ERROR_MEM) throw std::bad_alloc();
    if (res != SZ_OK) fail(res, "compression failed");
    if (propsSize != LZMA_PROPS_SIZE) fail(SZ_ERROR_FAIL, "unexpected property size");

    const std::uint64_t size = body.size();
    for (std::size_t i = 0; i < kSizeBytes; ++i) out[i] = std::uint8_t((size >> (8 * i)) & 0xFF);
    out.resize(kHeaderBytes + streamSize);
    return out;
}

std::vector<std::uint8_t> LzmaCodec::decompress(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes + kRangeCoderInitBytes) fail(SZ_ERROR_INPUT_EOF, "file truncated");
    // The writer stores the size in the low 32 bits; the high 32 bits are not read.
    const std::uint32_t claimed = readU32(data);
    if (claimed > kMaxBodyBytes) fail(SZ_ERROR_DATA, "decoded size out of range");

    DecoderProbs probs;
    CLzmaDec& dec = probs.dec;
    const SRes propsRes = LzmaDec_AllocateProbs(&dec, data + kSizeBytes, LZMA_PROPS_SIZE, &g_alloc);
    if (propsRes != SZ_OK) fail(propsRes, "bad stream properties");

    // The dictionary window never needs to exceed the body: nothing refers back past its start.
    // A window of the properties' size (or the body's, when smaller) gives the same bytes as
    // decoding into one buffer of the claimed size, without trusting the claim for memory.
    const std::size_t window = std::max<std::size_t>(1, std::min<std::size_t>(dec.prop.dicSize, claimed));
    std::unique_ptr<Byte[]> dictionary(new Byte[window]);
    dec.dic = dictionary.get();
    dec.dicBufSize = window;
    LzmaDec_Init(&dec);

    std::vector<std::uint8_t> body;
    body.reserve(std::min<std::size_t>(claimed, kReserveLimit));
    const std::uint8_t* in = data + kHeaderBytes;
    std::size_t inLeft = size - kHeaderBytes;
    while (body.size() < claimed) {
        if (dec.dicPos == dec.dicBufSize) dec.dicPos = 0;
        const SizeT start = dec.dicPos;
        const SizeT limit = start + std::min<std::size_t>(dec.dicBufSize - start, claimed - body.size());
        SizeT inUsed = inLeft;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const SRes res = LzmaDec_DecodeToDic(&dec, limit, in, &inUsed, LZMA_FINISH_ANY, &status);
        in += inUsed;
        inLeft -= inUsed;
        body.insert(body.end(), dictionary.get() + start, dictionary.get() + dec.dicPos);
        if (res != SZ_OK) fail(res, "stream damaged");
        if (status == LZMA_STATUS_FINISHED_WITH_MARK) break;  // ended early: trimmed body
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT) fail(SZ_ERROR_INPUT_EOF, "stream truncated");
    }
    return body;
}
