// Sound files on Linux: a regular file is written in place through libsndfile's virtual I/O over
// our own descriptor, then cut to what libsndfile wrote. Pipes and devices go to libsndfile as
// they are.
#include "platform/sound_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

struct SoundFileWriter {
    SNDFILE* file;
    int fd;               // ours to close; libsndfile only writes through it
    bool regular;         // a regular file: written at offsets, cut at the end, removed on discard
    std::string path;     // removed when the render is discarded
    sf_count_t position;  // where the next write goes, in bytes from the start
    sf_count_t length;    // bytes libsndfile has written: the file's length once it is cut
    int error;            // errno of the first failed write, 0 when none failed
};

namespace {

// libsndfile sees only what it wrote: the old file's bytes past that are not counted.
sf_count_t logical_length(void* user) { return ((SoundFileWriter*)user)->length; }

sf_count_t seek_to(sf_count_t offset, int whence, void* user) {
    SoundFileWriter* w = (SoundFileWriter*)user;
    const sf_count_t base = whence == SEEK_CUR ? w->position : whence == SEEK_END ? w->length : 0;
    if (base + offset < 0) return -1;
    w->position = base + offset;
    return w->position;
}

// The descriptor is write-only, as libsndfile opens a file it writes: nothing is read back.
sf_count_t read_nothing(void*, sf_count_t, void*) { return 0; }

sf_count_t write_at(const void* from, sf_count_t count, void* user) {
    SoundFileWriter* w = (SoundFileWriter*)user;
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(w->fd, (const char*)from + done, (size_t)(count - done), (off_t)(w->position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (w->error == 0) w->error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    w->position += done;
    w->length = std::max(w->length, w->position);
    return done;
}

sf_count_t tell(void* user) { return ((SoundFileWriter*)user)->position; }

SF_VIRTUAL_IO descriptor_io = {logical_length, seek_to, read_nothing, write_at, tell};

}  // namespace

SoundFileWriter* open_sound_file(const char* path, SF_INFO* info, char* why, size_t why_size) {
    // No O_TRUNC: the old bytes are overwritten and the rest cut at the end. 0666 lets the umask
    // decide, as for any new file.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::snprintf(why, why_size, "cannot write %s: %s", path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return nullptr;
    }
    SoundFileWriter* w = new SoundFileWriter();
    w->path = path;
    w->fd = fd;
    w->regular = S_ISREG(st.st_mode);
    // A pipe or device cannot be written at offsets or cut: libsndfile writes it as it would
    // any descriptor.
    w->file = w->regular ? sf_open_virtual(&descriptor_io, SFM_WRITE, info, w) : sf_open_fd(fd, SFM_WRITE, info, SF_FALSE);
    if (w->file == nullptr) {
        std::snprintf(why, why_size, "cannot write %s: %s", path, sf_strerror(nullptr));
        close(fd);
        if (w->regular && st.st_size == 0) unlink(path);   // made by this call; an old file stays
        delete w;
        return nullptr;
    }
    return w;
}

SNDFILE* sound_file_handle(const SoundFileWriter* writer) { return writer->file; }

const char* sound_file_error(const SoundFileWriter* writer) {
    return writer->error != 0 ? std::strerror(writer->error) : sf_strerror(writer->file);
}

bool close_sound_file(SoundFileWriter* writer, bool discard, char* why, size_t why_size) {
    bool ok = true;
    const int closed = sf_close(writer->file);
    if (closed != 0) {
        std::snprintf(why, why_size, "finishing the file failed: %s",
                      writer->error != 0 ? std::strerror(writer->error) : sf_error_number(closed));
        ok = false;
    } else if (writer->error != 0) {   // the header written at the end did not go out
        std::snprintf(why, why_size, "%s", std::strerror(writer->error));
        ok = false;
    }
    if (writer->regular && ok && !discard && ftruncate(writer->fd, (off_t)writer->length) != 0) {
        std::snprintf(why, why_size, "%s", std::strerror(errno));
        ok = false;
    }
    if (close(writer->fd) != 0 && ok) {
        std::snprintf(why, why_size, "%s", std::strerror(errno));
        ok = false;
    }
    if (writer->regular && (discard || !ok)) unlink(writer->path.c_str());
    delete writer;
    return ok;
}
