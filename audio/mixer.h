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

// Writes 2 * frames values to `dst`: each float of `buffer` rounded to nearest (ties to
// even) and bounded to -32768..32767; NaN gives 0. Does nothing for frames <= 0 or a
// null buffer.
void convert_mix(int16_t* dst, const float* buffer, int frames);
