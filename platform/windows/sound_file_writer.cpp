// Sound files on Windows: the WAV writer behind sndfile.h truncates and writes the file whole.
#include "platform/sound_file_writer.h"

#include <cstdio>
#include <string>

struct SoundFileWriter {
    SNDFILE* file;
    std::string path;   // removed when the render is discarded
};

SoundFileWriter* open_sound_file(const char* path, SF_INFO* info, char* why, size_t why_size) {
    SNDFILE* file = sf_open(path, SFM_WRITE, info);
    if (file == nullptr) {
        std::snprintf(why, why_size, "cannot write %s: %s", path, sf_strerror(nullptr));
        return nullptr;
    }
    return new SoundFileWriter{file, path};
}

SNDFILE* sound_file_handle(const SoundFileWriter* writer) { return writer->file; }

const char* sound_file_error(const SoundFileWriter* writer) { return sf_strerror(writer->file); }

bool close_sound_file(SoundFileWriter* writer, bool discard, char* why, size_t why_size) {
    const int closed = sf_close(writer->file);
    if (closed != 0) std::snprintf(why, why_size, "finishing the file failed: %s", sf_error_number(closed));
    if (discard || closed != 0) std::remove(writer->path.c_str());
    delete writer;
    return closed == 0;
}
