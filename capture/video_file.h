// A video file with the intro's picture and sound, encoded by FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <string>

enum class Container {
    Mp4,   // H.264 + AAC: plays everywhere
    Webm,  // VP9 + Opus
    Mkv,   // FFV1 + FLAC: lossless, for exact comparisons
};

struct VideoSettings {
    Container container;
    int width, height;   // size of the frames handed in, in pixels
    int scale;           // enlargement of the picture in the file, 1..3 (nearest neighbour)
    int framesPerSecond; // frame rate, 60
    int sampleRate;      // rate of the 16-bit stereo audio handed in, 44100
};

struct VideoFile;

// Opens `path` for writing with the container's codecs. Null with a message in `error` when an
// encoder is missing from this FFmpeg build, cannot be set up, or the file cannot be written.
VideoFile* open_video_file(const char* path, const VideoSettings& settings, std::string& error);

// Encodes one frame: tightly packed RGB, rows from bottom to top (as GL reads them).
bool add_video_frame(VideoFile* file, const uint8_t* rgbBottomUp, std::string& error);

// Encodes `frames` interleaved stereo 16-bit frames of audio.
bool add_audio(VideoFile* file, const int16_t* stereo, int frames, std::string& error);

// Flushes the encoders, writes the end of the file and closes it; the record is freed either way.
bool finish_video_file(VideoFile* file, std::string& error);

// Closes and frees without finishing; the caller removes the file.
void abandon_video_file(VideoFile* file);
