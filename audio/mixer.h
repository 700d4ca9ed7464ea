// The software mixer: renders the busy voices into a float stereo block and turns
// the block into 16-bit PCM.
#pragma once

#include <cstdint>

// Length of a volume ramp in output frames (128 at 44100 Hz) and its reciprocal as a
// 32-bit float; set by the start of playback before any mixing.
extern int32_t volume_ramp_frames;
extern float volume_ramp_inverse;

// Adds `frames` stereo frames of voices 0..63 into `buffer` (interleaved left, right,
// starting at the first frame to add into), advancing each voice's position, loops and
// ramps; a voice whose unlooped sample ends becomes idle. Does nothing for frames <= 0
// or a null buffer.
void mix_voices(float* buffer, int frames);

// Like mix_voices, but the frames are rendered over whatever `buffer` holds: frames no busy
// voice reaches become 0. Gives the bytes of clearing the buffer and then mix_voices once
// converted, without the clearing pass.
void mix_voices_over(float* buffer, int frames);

// A silent voice on a loop is moved only when it sounds again: until then its position and
// direction lag behind. This brings them up to date, for anyone who reads them.
struct Voice;
void settle_voice_position(Voice* v);

// Writes 2 * frames values to `dst`: each float of `buffer` rounded to nearest (ties to
// even) and bounded to -32768..32767; NaN gives 0. Does nothing for frames <= 0 or a
// null buffer.
void convert_mix(int16_t* dst, const float* buffer, int frames);

// The instruction-set paths of the mixer's inner loops. All give the same bytes; the scalar
// path is the reference and the only one on processors other than x86-64.
enum MixPath { MIX_PATH_SCALAR, MIX_PATH_SSE2, MIX_PATH_AVX2, MIX_PATH_AVX512, MIX_PATH_COUNT };

// True when `path` runs on this processor.
bool mix_path_available(MixPath path);

// The path in use: at start the fastest one available.
MixPath current_mix_path();

// Forces `path` for all later mixing and conversion; false (and no change) when it is not
// available here. Call while no stream is playing.
bool set_mix_path(MixPath path);

// "scalar", "sse2", "avx2", "avx512"; "unknown" for anything else.
const char* mix_path_name(MixPath path);
