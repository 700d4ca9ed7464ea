// Muxing with libavformat: one video and one audio stream, their encoders from libavcodec, the
// picture converted (and enlarged) by libswscale, the sound converted by libswresample.
#include "capture/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/linux/fault_injection.h"

// The record behind the opaque handle. open_video_file fills it in step by step, and the add_
// calls encode into it. free_video_file releases whatever members were set, so a record whose
// set-up failed partway can still be freed.
struct VideoFile {
    AVFormatContext* format = nullptr;  // the container, with its output opened once set up
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;       // RGB in, the encoder's pixel format and size out
    SwrContext* resampler = nullptr;    // 16-bit stereo in, the encoder's sample format and rate out
    AVAudioFifo* fifo = nullptr;        // converted audio waiting for a whole encoder frame
    AVFrame* picture = nullptr;         // reused for every video frame
    AVFrame* sound = nullptr;           // reused for every audio frame
    AVPacket* packet = nullptr;
    int width = 0, height = 0;          // frames handed in
    int64_t videoFrames = 0;            // frames encoded so far, the next frame's time stamp
    // Used as each audio frame's time stamp. The audio time base is one over the encoder's rate,
    // so a count of samples is also a time.
    int64_t audioSamples = 0;           // samples at the encoder's rate sent so far
};

namespace {

struct CodecChoice {
    const char* format;  // libavformat muxer name
    const char* video;   // encoder names
    const char* audio;
};

// Mkv, and any value outside the three, falls through to the lossless Matroska choice.
CodecChoice codecs_for(Container c) {
    switch (c) {
        case Container::Mp4: return {"mp4", "libx264", "aac"};
        case Container::Webm: return {"webm", "libvpx-vp9", "libopus"};
        case Container::Mkv: break;
    }
    return {"matroska", "ffv1", "flac"};
}

std::string av_message(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// When fault_should_fail returns true for this name, the lookup counts as missing. That path then
// gives the same message as a build without the encoder.
const AVCodec* find_encoder(const char* name, std::string& error) {
    const AVCodec* codec = fault_should_fail("avcodec_find_encoder_by_name") ? nullptr : avcodec_find_encoder_by_name(name);
    if (codec == nullptr) error = std::string("this FFmpeg build has no encoder \"") + name + "\"";
    return codec;
}

// The first of `wanted` the encoder takes, or its own first format.
template <typename T>
T pick_format(const T* offered, std::initializer_list<T> wanted, T none) {
    // A null list means the encoder declares no formats, so the first wanted one is used;
    // otherwise the list ends at `none`. Wanted order wins: offered {GBRP, BGR0} with wanted
    // {BGR0, GBRP} gives BGR0.
    if (offered == nullptr) return *wanted.begin();
    for (T w : wanted)
        for (const T* o = offered; *o != none; o++)
            if (*o == w) return w;
    return offered[0];
}

// Keeps the wanted rate when nothing is listed or when it is listed, otherwise the smallest listed
// rate above it. For {8000, 48000, 96000} with 44100, best goes 8000, then 48000, and stays there.
// With no rate above, the first listed rate stays.
int pick_sample_rate(const AVCodec* codec, int wanted) {
    if (codec->supported_samplerates == nullptr) return wanted;
    int best = 0;
    for (const int* r = codec->supported_samplerates; *r != 0; r++) {
        if (*r == wanted) return wanted;
        if (best == 0 || (*r > wanted && (best < wanted || *r < best))) best = *r;  // the next rate up
    }
    return best;
}

// Sends one frame (null: flush) and writes every packet that comes out.
bool encode(VideoFile* f, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    // A null frame starts draining. The receive loop then runs until end of file, which, like
    // EAGAIN (more input needed), ends in success.
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        error = "encoding failed: " + av_message(result);
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, f->packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "encoding failed: " + av_message(result);
            return false;
        }
        // Muxers may change a stream's time base when the header is written, so each packet is
        // rescaled from the encoder's time base.
        av_packet_rescale_ts(f->packet, codec->time_base, stream->time_base);
        f->packet->stream_index = stream->index;
        result = av_interleaved_write_frame(f->format, f->packet);
        if (result < 0) {
            error = "cannot write the video file: " + av_message(result);
            return false;
        }
    }
}

bool open_video(VideoFile* f, const AVCodec* codec, const VideoSettings& s, std::string& error) {
    f->videoStream = avformat_new_stream(f->format, nullptr);
    f->video = avcodec_alloc_context3(codec);
    if (f->videoStream == nullptr || f->video == nullptr) return false;
    AVCodecContext* c = f->video;
    // The encoder gets the enlarged size and the scaler does the enlarging: 320x200 at scale 3 is
    // encoded as 960x600.
    c->width = s.width * s.scale;
    c->height = s.height * s.scale;
    c->time_base = AVRational{1, s.framesPerSecond};
    c->framerate = AVRational{s.framesPerSecond, 1};
    c->gop_size = s.framesPerSecond;
    c->thread_count = 2;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that carry codec headers once, in the stream description, need the encoder to put
    // them in extradata.
    if (f->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (codec->id == AV_CODEC_ID_FFV1) {
        // The lossless codec keeps RGB. BGR0 is preferred, then GBRP, then the codec's own first
        // format.
        c->pix_fmt = pick_format(codec->pix_fmts, {AV_PIX_FMT_BGR0, AV_PIX_FMT_GBRP}, AV_PIX_FMT_NONE);
        av_dict_set(&options, "level", "3", 0);  // slices, so both threads work
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // What swscale's RGB to YUV conversion produces, so players convert back the same way.
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        if (codec->id == AV_CODEC_ID_H264) {
            av_dict_set(&options, "preset", "fast", 0);
            av_dict_set(&options, "crf", "18", 0);
        } else {
            // VP9 in constant quality, at a speed that keeps up with the intro on two cores.
            av_dict_set(&options, "crf", "24", 0);
            av_dict_set(&options, "b", "0", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
        }
    }
    // avcodec_open2 takes out the options it used; whatever remains is freed unread.
    int result = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = std::string("cannot open the encoder \"") + codec->name + "\": " + av_message(result);
        return false;
    }
    // Copied only after opening, when the encoder has filled in fields such as extradata.
    avcodec_parameters_from_context(f->videoStream->codecpar, c);
    f->videoStream->time_base = c->time_base;
    f->videoStream->avg_frame_rate = c->framerate;
    // Enlargement keeps the pixels square and sharp: each becomes a scale x scale block.
    f->scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_RGB24, c->width, c->height, c->pix_fmt,
                               SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    // One frame at the encoder's size and format, allocated once; every picture is scaled straight
    // into it.
    f->picture = av_frame_alloc();
    if (f->scaler == nullptr || f->picture == nullptr) return false;
    f->picture->format = c->pix_fmt;
    f->picture->width = c->width;
    f->picture->height = c->height;
    return av_frame_get_buffer(f->picture, 0) >= 0;
}

bool open_audio(VideoFile* f, const AVCodec* codec, const VideoSettings& s, std::string& error) {
    f->audioStream = avformat_new_stream(f->format, nullptr);
    f->audio = avcodec_alloc_context3(codec);
    if (f->audioStream == nullptr || f->audio == nullptr) return false;
    AVCodecContext* c = f->audio;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->sample_rate = pick_sample_rate(codec, s.sampleRate);  // Opus takes 48000 only
    // 16-bit interleaved comes first, matching the input; otherwise planar or interleaved float,
    // converted by the resampler.
    c->sample_fmt = pick_format(codec->sample_fmts, {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT},
                                AV_SAMPLE_FMT_NONE);
    c->time_base = AVRational{1, c->sample_rate};
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // FLAC is lossless and takes no bit rate; AAC gets 192 kbit/s and the other encoder 160
    // kbit/s.
    if (codec->id != AV_CODEC_ID_FLAC) c->bit_rate = codec->id == AV_CODEC_ID_AAC ? 192000 : 160000;
    if (f->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(c, codec, nullptr);
    if (result < 0) {
        error = std::string("cannot open the encoder \"") + codec->name + "\": " + av_message(result);
        return false;
    }
    avcodec_parameters_from_context(f->audioStream->codecpar, c);
    f->audioStream->time_base = c->time_base;
    // Converts 16-bit stereo at the input rate to the encoder's format and rate, e.g. 44100 in and
    // 48000 out when the encoder lists no 44100.
    if (swr_alloc_set_opts2(&f->resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, &stereo,
                            AV_SAMPLE_FMT_S16, s.sampleRate, 0, nullptr) < 0 ||
        swr_init(f->resampler) < 0)
        return false;
    f->fifo = av_audio_fifo_alloc(c->sample_fmt, 2, 4096);
    f->sound = av_frame_alloc();
    return f->fifo != nullptr && f->sound != nullptr;
}

// Encodes whole encoder frames from the fifo; with `last`, also the rest (padded with silence
// where the encoder takes only whole frames).
bool drain_fifo(VideoFile* f, bool last, std::string& error) {
    AVCodecContext* c = f->audio;
    // Encoders that take any size, or report a frame size of 0, get chunks of up to 4096 samples.
    // With a frame size of 1024 and 2500 samples queued, two frames go and 452 wait. With `last`,
    // those 452 go as a third frame, padded to 1024 unless the encoder accepts a short last frame.
    const bool anySize = (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || c->frame_size == 0;
    const int frameSize = anySize ? 4096 : c->frame_size;
    const bool smallLast = anySize || (c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    while (av_audio_fifo_size(f->fifo) >= frameSize || (last && av_audio_fifo_size(f->fifo) > 0)) {
        const int available = av_audio_fifo_size(f->fifo);
        const int n = available < frameSize ? available : frameSize;
        av_frame_unref(f->sound);
        f->sound->nb_samples = smallLast ? n : frameSize;
        f->sound->format = c->sample_fmt;
        f->sound->sample_rate = c->sample_rate;
        av_channel_layout_copy(&f->sound->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(f->sound, 0) < 0) return false;
        // Silence is written first and the samples over it, so a padded tail past n is silent.
        av_samples_set_silence(f->sound->extended_data, 0, f->sound->nb_samples, 2, c->sample_fmt);
        av_audio_fifo_read(f->fifo, reinterpret_cast<void**>(f->sound->extended_data), n);
        // The time stamp advances by the frame's full size, padding included, so audio time stamps
        // stay contiguous.
        f->sound->pts = f->audioSamples;
        f->audioSamples += f->sound->nb_samples;
        if (!encode(f, c, f->audioStream, f->sound, error)) return false;
    }
    return true;
}

// Any member may still be null here, so this frees a record at any stage of set-up. The output is
// closed before the context that holds it is freed.
void free_video_file(VideoFile* f) {
    if (f == nullptr) return;
    if (f->format != nullptr && f->format->pb != nullptr) avio_closep(&f->format->pb);
    avformat_free_context(f->format);
    avcodec_free_context(&f->video);
    avcodec_free_context(&f->audio);
    sws_freeContext(f->scaler);
    swr_free(&f->resampler);
    if (f->fifo != nullptr) av_audio_fifo_free(f->fifo);
    av_frame_free(&f->picture);
    av_frame_free(&f->sound);
    av_packet_free(&f->packet);
    delete f;
}

}  // namespace

VideoFile* open_video_file(const char* path, const VideoSettings& s, std::string& error) {
    // Sets the libraries' log level for the whole process, so only errors are printed.
    av_log_set_level(AV_LOG_ERROR);
    const CodecChoice choice = codecs_for(s.container);
    // Both encoders are looked up before anything is allocated, so a missing one needs no
    // clean-up.
    const AVCodec* videoCodec = find_encoder(choice.video, error);
    if (videoCodec == nullptr) return nullptr;
    const AVCodec* audioCodec = find_encoder(choice.audio, error);
    if (audioCodec == nullptr) return nullptr;

    VideoFile* f = new VideoFile;
    f->width = s.width;
    f->height = s.height;
    f->packet = av_packet_alloc();
    int result = avformat_alloc_output_context2(&f->format, nullptr, choice.format, path);
    if (result < 0 || f->packet == nullptr) {
        error = std::string("cannot set up the ") + choice.format + " container";
        free_video_file(f);
        return nullptr;
    }
    // No encoder versions or dates in the file: the same capture gives the same bytes.
    f->format->flags |= AVFMT_FLAG_BITEXACT;
    if (!open_video(f, videoCodec, s, error) || !open_audio(f, audioCodec, s, error)) {
        if (error.empty()) error = "out of memory setting up the encoders";
        free_video_file(f);
        return nullptr;
    }
    // The file is opened only once both encoders are set up, so a failed encoder leaves no file
    // created here.
    result = avio_open(&f->format->pb, path, AVIO_FLAG_WRITE);
    if (result < 0) {
        error = std::string("cannot write ") + path + ": " + av_message(result);
        free_video_file(f);
        return nullptr;
    }
    result = avformat_write_header(f->format, nullptr);
    if (result < 0) {
        error = "cannot write the file header: " + av_message(result);
        free_video_file(f);
        return nullptr;
    }
    return f;
}

bool add_video_frame(VideoFile* f, const uint8_t* rgbBottomUp, std::string& error) {
    // The encoder may still hold a reference to the previous picture. This gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(f->picture) < 0) {
        error = "out of memory for a video frame";
        return false;
    }
    // The last row first with a negative stride turns GL's bottom-up rows the right way up.
    const int stride = f->width * 3;
    // For 320x200 the stride is 960. The first row read begins at 199 * 960 = 191040 bytes, and
    // each following row lies 960 bytes lower.
    const uint8_t* rows[1] = {rgbBottomUp + static_cast<size_t>(f->height - 1) * static_cast<size_t>(stride)};
    const int strides[1] = {-stride};
    sws_scale(f->scaler, rows, strides, 0, f->height, f->picture->data, f->picture->linesize);
    f->picture->pts = f->videoFrames++;
    return encode(f, f->video, f->videoStream, f->picture, error);
}

bool add_audio(VideoFile* f, const int16_t* stereo, int frames, std::string& error) {
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(stereo)};
    // An upper bound on the samples that `frames` more input, plus what the resampler holds, can
    // produce.
    const int room = swr_get_out_samples(f->resampler, frames);
    if (room == 0) return drain_fifo(f, frames == 0, error);  // nothing held back at the end
    uint8_t** out = nullptr;
    if (room < 0 || av_samples_alloc_array_and_samples(&out, nullptr, 2, room, f->audio->sample_fmt, 0) < 0) {
        error = "out of memory for audio";
        return false;
    }
    // A null input with zero frames makes the resampler flush what it holds.
    const int converted = swr_convert(f->resampler, out, room, frames > 0 ? in : nullptr, frames);
    // Counts as stored only when every converted sample went into the fifo; the buffers are freed
    // either way.
    const bool stored = converted >= 0 && av_audio_fifo_write(f->fifo, reinterpret_cast<void**>(out), converted) == converted;
    av_freep(&out[0]);
    av_freep(&out);
    if (!stored) {
        error = "audio conversion failed";
        return false;
    }
    return drain_fifo(f, frames == 0, error);
}

bool finish_video_file(VideoFile* f, std::string& error) {
    // Zero frames flushes what the resampler holds back and sends the last short frame.
    bool ok = add_audio(f, nullptr, 0, error) && encode(f, f->audio, f->audioStream, nullptr, error) &&
              encode(f, f->video, f->videoStream, nullptr, error);
    // The trailer is written only after both encoders have been drained, so their last packets
    // come first. Any earlier failure skips the trailer and the close.
    if (ok) {
        int result = av_write_trailer(f->format);
        if (result < 0) {
            error = "cannot finish the video file: " + av_message(result);
            ok = false;
        }
    }
    if (ok && avio_closep(&f->format->pb) < 0) {
        error = "cannot close the video file";
        ok = false;
    }
    // Freed on every path, so the handle must not be used after this call.
    free_video_file(f);
    return ok;
}

// No flush and no trailer: free_video_file closes the output as it stands.
void abandon_video_file(VideoFile* f) { free_video_file(f); }
