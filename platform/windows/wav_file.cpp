// 16-bit PCM WAV writing behind the libsndfile calls xmrender makes (see sndfile.h).
#include "platform/windows/sndfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Allocated with calloc, so dataBytes starts at 0 and failed starts false.
struct SNDFILE {
    FILE* out;
    int channels;
    uint64_t dataBytes;  // sample bytes written after the header
    bool failed;         // a write went wrong; sf_close reports it
};

namespace {

// 12 bytes of RIFF header, a 24-byte "fmt " chunk and the 8-byte "data" chunk header.
const uint32_t HEADER_BYTES = 44;
// Sizes in the header are 32-bit; a longer file keeps the largest whole-frame size that fits.
const uint64_t MAX_DATA_BYTES = 0xFFFFFFFFu - (HEADER_BYTES - 8);

// Shared by every open file, which is why sf_strerror and sf_error_number ignore their arguments;
// it always points at a literal or at strerror's text.
const char* lastError = "No Error.";

// Writes the low byte first whatever the host's byte order.
void putLe16(unsigned char* at, uint32_t v) {
    at[0] = (unsigned char)(v & 0xFF);
    at[1] = (unsigned char)((v >> 8) & 0xFF);
}

void putLe32(unsigned char* at, uint32_t v) {
    putLe16(at, v & 0xFFFF);
    putLe16(at + 2, v >> 16);
}

// The canonical header: RIFF size, a 16-byte "fmt " chunk, then the "data" chunk's size.
void makeHeader(unsigned char* h, int rate, int channels, uint64_t dataBytes) {
    const uint32_t blockAlign = (uint32_t)channels * 2;
    uint64_t size = dataBytes;
    // For stereo, MAX_DATA_BYTES is 4294967259, and 4294967259 % 4 is 3, so the stored size is
    // 4294967256. That is a whole number of frames, and the RIFF size of 4294967292 still fits in
    // 32 bits.
    if (size > MAX_DATA_BYTES) size = MAX_DATA_BYTES - MAX_DATA_BYTES % blockAlign;
    const unsigned char tags[4][4] = {{'R', 'I', 'F', 'F'}, {'W', 'A', 'V', 'E'}, {'f', 'm', 't', ' '}, {'d', 'a', 't', 'a'}};
    for (int i = 0; i < 4; ++i) {
        h[0 + i] = tags[0][i];
        h[8 + i] = tags[1][i];
        h[12 + i] = tags[2][i];
        h[36 + i] = tags[3][i];
    }
    // The RIFF size counts everything after its own 8 bytes: 36 plus the data, so 36 for an empty
    // file.
    putLe32(h + 4, (uint32_t)(size + HEADER_BYTES - 8));
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);  // PCM
    putLe16(h + 22, (uint32_t)channels);
    putLe32(h + 24, (uint32_t)rate);
    putLe32(h + 28, (uint32_t)rate * blockAlign);
    putLe16(h + 32, blockAlign);
    putLe16(h + 34, 16);
    putLe32(h + 40, (uint32_t)size);
}

}  // namespace

// The 256-channel cap keeps sf_writef_short's per-chunk frame count at 2 or more; it would be 0
// above 512 channels and the write loop would never advance.
SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    if (mode != SFM_WRITE || info == nullptr || info->format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16) ||
        info->channels < 1 || info->channels > 256 || info->samplerate < 1) {
        lastError = "Only writing 16-bit PCM WAV files is supported.";
        return nullptr;
    }
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        lastError = "System error : cannot open the file for writing.";
        return nullptr;
    }
    unsigned char header[HEADER_BYTES];
    // The header goes out first with sizes of 0; sf_close patches the sizes once the data length
    // is known.
    makeHeader(header, info->samplerate, info->channels, 0);
    if (std::fwrite(header, 1, HEADER_BYTES, out) != HEADER_BYTES) {
        std::fclose(out);
        std::remove(path);
        lastError = "System error : cannot write the header.";
        return nullptr;
    }
    SNDFILE* file = (SNDFILE*)std::calloc(1, sizeof(SNDFILE));
    if (file == nullptr) {
        std::fclose(out);
        lastError = "Out of memory.";
        return nullptr;
    }
    file->out = out;
    file->channels = info->channels;
    lastError = "No Error.";
    return file;
}

sf_count_t sf_writef_short(SNDFILE* file, const short* samples, sf_count_t frames) {
    if (file == nullptr || samples == nullptr || frames <= 0) return 0;
    unsigned char bytes[1024];
    // A 1 KiB chunk holds 1024 / 2 / channels frames, for example 256 frames for stereo.
    const sf_count_t perChunk = (sf_count_t)(sizeof bytes / 2 / (size_t)file->channels);
    sf_count_t done = 0;
    while (done < frames) {
        sf_count_t n = frames - done < perChunk ? frames - done : perChunk;
        const size_t values = (size_t)(n * file->channels);
        const short* from = samples + done * file->channels;
        // Casting through uint16_t writes negative samples in two's complement: -1 becomes the
        // bytes FF FF.
        for (size_t i = 0; i < values; ++i) putLe16(bytes + 2 * i, (uint16_t)from[i]);
        // errno is cleared so that a short write which sets no errno gets the generic message
        // instead of a stale reason.
        errno = 0;
        if (std::fwrite(bytes, 1, 2 * values, file->out) != 2 * values) {
            file->failed = true;
            lastError = errno != 0 ? std::strerror(errno) : "System error : write failed.";
            // The frames of the failed chunk are not counted, so done and dataBytes cover only
            // chunks written whole.
            break;
        }
        file->dataBytes += 2 * values;
        done += n;
    }
    return done;
}

int sf_close(SNDFILE* file) {
    if (file == nullptr) return 1;
    unsigned char header[HEADER_BYTES];
    // The rate is passed as 0 because only the two size fields of this header are copied into the
    // file.
    makeHeader(header, 0, file->channels, file->dataBytes);
    // Only the two size fields change: rewrite them where they stand.
    bool ok = !file->failed;
    // Sizes that do not fit would make a corrupt file: report it, the caller removes it.
    if (ok && file->dataBytes > MAX_DATA_BYTES) {
        ok = false;
        file->failed = true;
        lastError = "The data passed the 4 GiB a WAV file can hold.";
    }
    ok = ok && std::fseek(file->out, 4, SEEK_SET) == 0 && std::fwrite(header + 4, 1, 4, file->out) == 4;
    ok = ok && std::fseek(file->out, 40, SEEK_SET) == 0 && std::fwrite(header + 40, 1, 4, file->out) == 4;
    // A failure already recorded by a write keeps its message; otherwise the reason comes from the
    // seek or write that just failed.
    if (!ok && !file->failed) lastError = std::strerror(errno);
    // fclose flushes buffered data, so it can fail too; its reason is kept only when nothing
    // failed before it.
    if (std::fclose(file->out) != 0 && ok) {
        ok = false;
        lastError = std::strerror(errno);
    }
    std::free(file);
    return ok ? 0 : 1;
}

const char* sf_strerror(SNDFILE*) { return lastError; }

const char* sf_error_number(int) { return lastError; }
