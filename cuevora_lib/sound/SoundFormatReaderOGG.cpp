/*
 * Decodes a whole Ogg Vorbis file held in memory into one block of 16-bit samples. Four callbacks
 * give libvorbisfile a file-like view of the byte vector, and the position in MemorySource is the
 * state they share. The read method opens the decoder over them, collects samples pass by pass
 * until a pass comes back short, and then moves the joined bytes into the block.
 */
#include "sound/SoundFormatReaderOGG.h"

#include "sound/IncorrectSoundFormat.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The byte vector as a file for the decoder.
struct MemorySource {
    std::size_t position = 0;
    const std::uint8_t* start = nullptr;
    std::size_t length = 0;
};

// The position never passes the length, because seekMemory clamps it, so the subtraction cannot
// wrap. At the end of the data the result is 0, which the decoder takes as end of file.
std::size_t readMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto& memory = *static_cast<MemorySource*>(source);
    const std::size_t wanted = size * count;
    const std::size_t left = memory.length - memory.position;
    const std::size_t copied = wanted < left ? wanted : left;
    // An empty vector may have a null start, which memcpy must not be given even for zero bytes.
    if (copied > 0) std::memcpy(out, memory.start + memory.position, copied);
    memory.position += copied;
    return copied;
}

// Moves as fseek does; a target outside the data stops at the nearest end and answers -1.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& memory = *static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(memory.position);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(memory.length);
    const ogg_int64_t target = base + offset;
    if (target < 0) {
        memory.position = 0;
        return -1;
    }
    if (target > static_cast<ogg_int64_t>(memory.length)) {
        memory.position = memory.length;
        return -1;
    }
    memory.position = static_cast<std::size_t>(target);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }

// The bytes belong to the reader's caller, so ov_clear has nothing to close here.
int closeMemory(void*) { return 0; }

// Closes the decoder however decoding ends.
struct DecoderGuard {
    OggVorbis_File& file;
    ~DecoderGuard() { ov_clear(&file); }
};

}  // namespace

bool SoundFormatReaderOGG::read(PcmBlock& block) {
    passes_ = 0;
    MemorySource memory{0, bytes_.data(), bytes_.size()};
    const ov_callbacks callbacks{readMemory, seekMemory, closeMemory, tellMemory};
    OggVorbis_File file;
    // A failed open leaves nothing to clear, so the guard is made only after this line.
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) throw IncorrectSoundFormat("OGG");
    DecoderGuard guard{file};

    const vorbis_info* info = ov_info(&file, -1);
    ov_comment(&file, -1);
    if (info == nullptr) throw IncorrectSoundFormat("OGG");

    ByteVector decoded;
    std::uint8_t pass[PASS_BYTES];
    std::size_t filled = 0;
    // 70000 decoded bytes take three passes: 32768, 32768 and 4464. Exactly 65536 also take three,
    // the last one empty, because only a short pass ends the loop.
    do {
        ++passes_;
        filled = 0;
        int section = 0;
        // ov_read may give fewer bytes than asked long before the end, so only a result of 0 means
        // that the stream is over.
        while (filled < PASS_BYTES) {
            // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples.
            const long got = ov_read(&file, reinterpret_cast<char*>(pass) + filled,
                                     static_cast<int>(PASS_BYTES - filled), 0, 2, 1, &section);
            if (got < 0) throw std::runtime_error("Error ov_read: " + std::to_string(got));
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        decoded.insert(decoded.end(), pass, pass + filled);
    } while (filled == PASS_BYTES);

    block.owned = std::move(decoded);
    // Taken after the move, so that the pointer refers to the storage the block now owns.
    block.data = block.owned.data();
    block.size = static_cast<std::uint32_t>(block.owned.size());
    block.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    block.frequency = static_cast<std::uint32_t>(info->rate);
    return true;
}
