// The software mixer: loops, sample ends, ramps, rounding and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "module/song.h"
#include "player/channel.h"

namespace {

constexpr uint64_t ONE = 1ull << 32;  // 1.0 in 32.32

// A sample with its spare frames and guard frame, values chosen by the test.
struct TestSample {
    std::vector<int16_t> frames;
    Sample sample;
};

// frame i holds 4 * i, so an output at gain 1 tells which position was read.
void make_ramp_sample(TestSample* t, uint32_t length, uint8_t mode, uint32_t loop_start,
                      uint32_t loop_length) {
    t->frames.assign(length + SAMPLE_SPARE_FRAMES, 0);
    for (uint32_t i = 0; i < length; ++i) t->frames[i] = (int16_t)(4 * i);
    std::memset(&t->sample, 0, sizeof(t->sample));
    t->sample.data = t->frames.data();
    t->sample.length = length;
    t->sample.loop_mode = mode;
    t->sample.loop_start = mode == LOOP_NONE ? 0 : loop_start;
    t->sample.loop_length = mode == LOOP_NONE ? length : loop_length;
    uint32_t end = t->sample.loop_start + t->sample.loop_length;
    if (mode == LOOP_FORWARD) t->frames[end] = t->frames[loop_start];
    if (mode == LOOP_PINGPONG) t->frames[end] = t->frames[end - 1];
    if (mode == LOOP_NONE) t->frames[length] = 0;
}

void make_constant_sample(TestSample* t, uint32_t length, int16_t value) {
    t->frames.assign(length + SAMPLE_SPARE_FRAMES, value);
    std::memset(&t->sample, 0, sizeof(t->sample));
    t->sample.data = t->frames.data();
    t->sample.length = length;
    t->sample.loop_mode = LOOP_FORWARD;
    t->sample.loop_start = 0;
    t->sample.loop_length = length;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(voices, 0, sizeof(voices));
        volume_ramp_frames = 128;
        volume_ramp_inverse = 1.0f / 128.0f;
    }

    // A busy voice at steady gains (no ramp pending).
    static Voice* steady_voice(int index, Sample* s, uint64_t position, uint64_t step,
                               int32_t left, int32_t right) {
        Voice* v = &voices[index];
        v->index = index;
        v->sample = s;
        v->position = (int32_t)(position >> 32);
        v->position_fraction = (uint32_t)position;
        v->step = (uint32_t)(step >> 32);
        v->step_fraction = (uint32_t)step;
        v->direction = 1;
        v->left_volume = left;
        v->right_volume = right;
        v->ramp_left_target = left;
        v->ramp_right_target = right;
        v->current_left = left * 256;
        v->current_right = right * 256;
        return v;
    }

    // A freshly triggered voice: gains at 0, so it ramps up.
    static Voice* triggered_voice(int index, Sample* s, uint64_t step, int32_t left, int32_t right) {
        Voice* v = steady_voice(index, s, 0, step, left, right);
        v->current_left = 0;
        v->current_right = 0;
        v->ramp_frames = 0;
        return v;
    }
};

// The gain of volume 255 is exactly 1, so left outputs equal the interpolated values read.
struct LoopCase {
    const char* name;
    uint8_t mode;
    uint32_t length, loop_start, loop_length;
    uint64_t start, step;
    int32_t direction;
    std::vector<double> expected;   // left output per frame
    bool idle_after;                // the voice stopped
    uint64_t end_position;          // 32.32 position after the call (when not idle)
    int32_t end_direction;
};

class MixerLoopTest : public MixerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MixerLoopTest, ReadsTheExpectedFrames) {
    const LoopCase& c = GetParam();
    TestSample t;
    make_ramp_sample(&t, c.length, c.mode, c.loop_start, c.loop_length);
    Voice* v = steady_voice(0, &t.sample, c.start, c.step, 255, 0);
    v->direction = c.direction;
    const int frames = (int)c.expected.size();
    std::vector<float> buffer(2 * frames, 0.0f);
    mix_voices(buffer.data(), frames);
    for (int i = 0; i < frames; ++i) {
        EXPECT_NEAR(buffer[2 * i], c.expected[i], 1e-3) << "frame " << i;
        EXPECT_EQ(buffer[2 * i + 1], 0.0f) << "frame " << i;
    }
    if (c.idle_after) {
        EXPECT_EQ(v->sample, nullptr);
        EXPECT_EQ(v->position, 0);
        EXPECT_EQ(v->position_fraction, 0u);
    } else {
        EXPECT_EQ(v->sample, &t.sample);
        uint64_t p = ((uint64_t)(uint32_t)v->position << 32) | v->position_fraction;
        EXPECT_EQ(p, c.end_position);
        EXPECT_EQ(v->direction, c.end_direction);
    }
}

const uint64_t EPS = 1;  // 2^-32 frame

INSTANTIATE_TEST_SUITE_P(
    Loops, MixerLoopTest,
    ::testing::Values(
        // The last frame plays, then the voice stops; the rest of the block stays silent.
        LoopCase{"no_loop_stops_after_last_frame", LOOP_NONE, 6, 0, 0, 0, ONE, 1,
                 {0, 4, 8, 12, 16, 20, 0, 0, 0}, true, 0, 0},
        // Exactly at the end: a stretch of 0 frames, only the stop.
        LoopCase{"no_loop_at_end_renders_nothing", LOOP_NONE, 6, 0, 0, 6 * ONE, ONE, 1,
                 {0, 0, 0}, true, 0, 0},
        // Frames 100..149 over and over.
        LoopCase{"forward_loop_100_50_wraps", LOOP_FORWARD, 150, 100, 50, 147 * ONE, ONE, 1,
                 {588, 592, 596, 400, 404, 408}, false, 103 * ONE, 1},
        // Crossing 150 at step 1.5 continues at 100 plus the overshoot; 149.5 reads the guard.
        LoopCase{"forward_loop_keeps_overshoot", LOOP_FORWARD, 150, 100, 50, 148 * ONE,
                 ONE + ONE / 2, 1, {592, 498, 404, 410}, false, 104 * ONE, 1},
        // Exactly at the loop end: 0 frames, then the loop start at once.
        LoopCase{"forward_loop_at_end_starts_over", LOOP_FORWARD, 150, 100, 50, 150 * ONE, ONE, 1,
                 {400, 404}, false, 102 * ONE, 1},
        // Loop 4..7: forward, turn half a unit before the end, back, turn at the start.
        LoopCase{"pingpong_reverses_at_both_ends", LOOP_PINGPONG, 8, 4, 4, 4 * ONE, ONE, 1,
                 {16, 20, 24, 28, 28, 28, 24, 20, 16, 20}, false, 6 * ONE, 1},
        // Backward from frame 2 of a loop at 0 lands exactly on the start: it turns half a
        // unit below frame 0 and reads frame 0 there, never the memory before the sample.
        LoopCase{"pingpong_turn_at_frame_0", LOOP_PINGPONG, 8, 0, 4, 2 * ONE, ONE, 2,
                 {8, 4, 0, 4, 8, 12}, false, 4 * ONE - EPS, 1}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Step-by-step model of the loops: advance one frame, then reflect or wrap as often as needed.
struct ModelVoice {
    int64_t p;       // 32.32, signed
    int direction;
};

void model_step(ModelVoice* m, uint64_t step, uint8_t mode, int64_t start, int64_t end) {
    m->p = m->direction == 2 ? m->p - (int64_t)step : m->p + (int64_t)step;
    const int64_t s = start << 32, e = end << 32;
    if (mode == LOOP_FORWARD) {
        while (m->p >= e) m->p -= e - s;
        return;
    }
    if (m->direction == 1 && m->p >= e) {
        m->p = 2 * e - m->p - 1;
        m->direction = 2;
    } else if (m->direction == 2 && m->p <= s) {
        m->p = 2 * s - m->p - 1;
        m->direction = 1;
    } else {
        return;
    }
    for (;;) {
        if (m->direction == 2 && m->p < s) {
            m->p = 2 * s - m->p - 1;
            m->direction = 1;
        } else if (m->direction == 1 && m->p >= e) {
            m->p = 2 * e - m->p - 1;
            m->direction = 2;
        } else {
            break;
        }
    }
}

struct FoldCase {
    uint8_t mode;
    uint32_t loop_start, loop_length;
    uint64_t start, step;
};

class MixerFoldTest : public MixerTest, public ::testing::WithParamInterface<FoldCase> {};

// Steps many times the loop length are folded in constant time, with the model's result.
TEST_P(MixerFoldTest, MatchesStepByStepModel) {
    const FoldCase& c = GetParam();
    TestSample t;
    make_ramp_sample(&t, c.loop_start + c.loop_length, c.mode, c.loop_start, c.loop_length);
    Voice* v = steady_voice(0, &t.sample, c.start, c.step, 255, 0);
    ModelVoice m{(int64_t)c.start, 1};
    const int frames = 300;
    std::vector<float> buffer(2 * frames, 0.0f);
    mix_voices(buffer.data(), frames);
    for (int i = 0; i < frames; ++i) {
        int64_t whole = m.p >> 32;
        double frac = (double)(uint32_t)m.p / 4294967296.0;
        int64_t i0 = whole < 0 ? 0 : whole;
        double x = t.frames[i0] + frac * (t.frames[whole + 1] - t.frames[i0]);
        ASSERT_NEAR(buffer[2 * i], x, 1e-2) << "frame " << i;
        model_step(&m, c.step, c.mode, c.loop_start, c.loop_start + c.loop_length);
    }
    uint64_t p = ((uint64_t)(uint32_t)v->position << 32) | v->position_fraction;
    EXPECT_EQ((int64_t)p, m.p);
    EXPECT_EQ(v->direction, m.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Folds, MixerFoldTest,
    ::testing::Values(FoldCase{LOOP_FORWARD, 10, 3, 10 * ONE, 37 * ONE + 12345},
                      FoldCase{LOOP_FORWARD, 0, 1, 0, 5 * ONE + 77},
                      FoldCase{LOOP_PINGPONG, 10, 3, 10 * ONE, 37 * ONE + 12345},
                      FoldCase{LOOP_PINGPONG, 5, 7, 6 * ONE, 100 * ONE + ONE / 3},
                      FoldCase{LOOP_PINGPONG, 0, 4, 0, ONE},
                      FoldCase{LOOP_PINGPONG, 0, 2, ONE / 2, 6 * ONE},
                      FoldCase{LOOP_PINGPONG, 0, 1, 0, ONE / 3}));

// A tiny loop at a huge step costs one division per stretch, not one subtraction per lap.
TEST_F(MixerTest, HugeStepOnTinyLoopStaysInLoop) {
    const uint8_t modes[] = {LOOP_FORWARD, LOOP_PINGPONG};
    for (uint8_t mode : modes) {
        TestSample t;
        make_ramp_sample(&t, 103, mode, 100, 3);
        Voice* v = steady_voice(0, &t.sample, 100 * ONE, 0xFFFFFFFFull << 32, 100, 100);
        std::vector<float> buffer(2 * 884, 0.0f);
        mix_voices(buffer.data(), 884);
        EXPECT_GE(v->position, 100);
        EXPECT_LT(v->position, 103);
        EXPECT_EQ(v->sample, &t.sample);
    }
}

struct SilentCase {
    uint8_t mode;
    uint32_t loop_start, loop_length;
    uint64_t start, step;
    int32_t direction;
};

// A voice at zero gain adds nothing but moves, loops and ends exactly like an audible one,
// also where a silent one jumps ahead in one go: from before the loop, on a step that lands
// exactly on the loop's ends (backward onto the start included), from frame 0, and on blocks
// of odd sizes that stop right at an end.
TEST_F(MixerTest, SilentVoiceAdvancesLikeAnAudibleOne) {
    const uint64_t fancy = 3 * ONE + 0x9E3779B9u;
    const SilentCase cases[] = {
        {LOOP_NONE, 100, 37, 90 * ONE, fancy, 1},
        {LOOP_FORWARD, 100, 37, 90 * ONE, fancy, 1},
        {LOOP_PINGPONG, 100, 37, 90 * ONE, fancy, 1},
        {LOOP_FORWARD, 100, 4, 101 * ONE, ONE, 1},
        {LOOP_PINGPONG, 100, 4, 101 * ONE, ONE, 1},
        {LOOP_PINGPONG, 100, 4, 102 * ONE, ONE, 2},
        {LOOP_PINGPONG, 100, 4, 102 * ONE, ONE / 2, 2},
        {LOOP_PINGPONG, 0, 3, 2 * ONE, ONE, 2},
        {LOOP_PINGPONG, 0, 1, 0, ONE / 3, 1},
        {LOOP_PINGPONG, 7, 5, 9 * ONE + 5, 11 * ONE + ONE / 7, 1},
    };
    const int blocks[] = {884, 1, 3, 7, 884, 5, 2};
    for (const SilentCase& c : cases) {
        TestSample t;
        make_ramp_sample(&t, 500, c.mode, c.loop_start, c.loop_length);
        Voice* audible = steady_voice(0, &t.sample, c.start, c.step, 1, 0);
        Voice* silent = steady_voice(1, &t.sample, c.start, c.step, 0, 0);
        audible->direction = silent->direction = c.direction;
        std::vector<float> buffer(2 * 884, 0.0f);
        const std::string name = "mode " + std::to_string((int)c.mode) + " loop " +
                                 std::to_string(c.loop_start) + "+" + std::to_string(c.loop_length);
        for (int frames : blocks) {
            mix_voices(buffer.data(), frames);
            const std::string what = name + " after a block of " + std::to_string(frames);
            // Looked at from a copy: the silent voice itself goes on without being brought up
            // to date, as in a song.
            Voice seen = *silent;
            settle_voice_position(&seen);
            ASSERT_EQ(seen.sample, audible->sample) << what;
            EXPECT_EQ(seen.position, audible->position) << what;
            EXPECT_EQ(seen.position_fraction, audible->position_fraction) << what;
            EXPECT_EQ(seen.direction, audible->direction) << what;
        }
        // Sounding again, it carries on from where its silence took it.
        if (audible->sample != nullptr) {
            silent->left_volume = silent->ramp_left_target = 1;
            mix_voices(buffer.data(), 300);
            EXPECT_EQ(silent->position, audible->position) << name << " sounding again";
            EXPECT_EQ(silent->position_fraction, audible->position_fraction) << name << " sounding again";
            EXPECT_EQ(silent->direction, audible->direction) << name << " sounding again";
            silent->left_volume = silent->ramp_left_target = 0;
            mix_voices(buffer.data(), 884);  // back to silence, so the check below starts silent
        }
        audible->sample = nullptr;
        silent->sample = &t.sample;
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mix_voices(buffer.data(), 884);
        for (float x : buffer) ASSERT_EQ(x, 0.0f);
        std::memset(voices, 0, sizeof(voices));
    }
}

TEST_F(MixerTest, EmptySampleStopsWithoutReadingData) {
    std::memset(&empty_sample, 0, sizeof(empty_sample));
    Voice* v = steady_voice(0, &empty_sample, 0, ONE, 127, 127);
    std::vector<float> buffer(2 * 16, 1.5f);
    mix_voices(buffer.data(), 16);
    EXPECT_EQ(v->sample, nullptr);
    for (float x : buffer) EXPECT_EQ(x, 1.5f);
}

TEST_F(MixerTest, NoFramesOrNoBufferDoesNothing) {
    TestSample t;
    make_constant_sample(&t, 64, 1000);
    Voice* v = triggered_voice(0, &t.sample, ONE, 127, 127);
    float buffer[4] = {0, 0, 0, 0};
    mix_voices(buffer, 0);
    mix_voices(buffer, -5);
    mix_voices(nullptr, 10);
    for (float x : buffer) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(v->position, 0);
    EXPECT_EQ(v->ramp_frames, 0);
}

TEST_F(MixerTest, OnlyVoicesBelow64AreRendered) {
    TestSample t;
    make_constant_sample(&t, 64, 1000);
    Voice* v = steady_voice(64, &t.sample, 0, ONE, 127, 127);
    std::vector<float> buffer(2 * 8, 0.0f);
    mix_voices(buffer.data(), 8);
    for (float x : buffer) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(v->position, 0);
}

// Step 1.0 at volume 127: a linear rise over the first 128 frames, then 127/255 exactly.
TEST_F(MixerTest, TriggeredVoiceRampsThenHoldsGain) {
    TestSample t;
    make_constant_sample(&t, 1000, 10000);
    Voice* v = triggered_voice(0, &t.sample, ONE, 127, 127);
    std::vector<float> buffer(2 * 300, 0.0f);
    mix_voices(buffer.data(), 300);
    const double target = 10000.0 * 127.0 / 255.0;
    for (int i = 0; i < 128; ++i) {
        EXPECT_NEAR(buffer[2 * i], target * i / 128.0, 0.01) << "frame " << i;
        EXPECT_EQ(buffer[2 * i], buffer[2 * i + 1]);
    }
    const float held = (float)(10000.0 * (double)(127.0f / 255.0f));
    for (int i = 128; i < 300; ++i) {
        ASSERT_EQ(buffer[2 * i], held) << "frame " << i;
        ASSERT_EQ(buffer[2 * i + 1], held) << "frame " << i;
    }
    EXPECT_EQ(v->ramp_frames, 0);
    EXPECT_EQ(v->current_left, 127 * 256);
    EXPECT_EQ(v->current_right, 127 * 256);
    EXPECT_EQ(v->ramp_left_step, 0.0f);
}

// The agreed ramp arithmetic for one voice on a constant sample, frame by frame: gains
// start from the 8.8 value and advance by float additions, products are taken in double.
float agreed_step(int32_t current, int32_t target) {
    return (float)(target - (current >> 8)) * (float)(1.0 / 255.0) * (1.0f / 128.0f);
}

std::vector<float> agreed_ramp(int32_t current, float step, int frames, double x,
                               int32_t* current_after) {
    float g = (float)current / 256.0f / 255.0f;
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back((float)(0.0 + x * (double)g));
        g += step;
    }
    *current_after = (int32_t)std::nearbyint((double)g * 255 * 256);
    return out;
}

// A block boundary in the middle of a ramp: the next block resumes from the 8.8 gain reached,
// with the same step, so the gain goes on rising without a jump.
TEST_F(MixerTest, RampContinuesAcrossBlockBoundary) {
    TestSample t;
    make_constant_sample(&t, 1000, 12000);
    triggered_voice(0, &t.sample, ONE, 100, 30);
    std::vector<float> one_call(2 * 200, 0.0f);
    mix_voices(one_call.data(), 200);
    const Voice after_one = voices[0];

    std::memset(voices, 0, sizeof(voices));
    Voice* split = triggered_voice(0, &t.sample, ONE, 100, 30);
    std::vector<float> two_calls(2 * 200, 0.0f);
    mix_voices(two_calls.data(), 61);
    const float step = agreed_step(0, 100);
    int32_t current;
    std::vector<float> first = agreed_ramp(0, step, 61, 12000.0, &current);
    for (int i = 0; i < 61; ++i) ASSERT_EQ(two_calls[2 * i], first[i]) << "frame " << i;
    EXPECT_EQ(split->current_left, current);
    EXPECT_EQ(split->ramp_frames, 128 - 61);
    EXPECT_EQ(split->ramp_left_step, step);

    mix_voices(two_calls.data() + 2 * 61, 139);
    int32_t unused;
    std::vector<float> second = agreed_ramp(current, step, 67, 12000.0, &unused);
    for (int i = 0; i < 67; ++i) ASSERT_EQ(two_calls[2 * (61 + i)], second[i]) << "frame " << i;
    for (int i = 0; i < 200; ++i) {
        ASSERT_NEAR(two_calls[2 * i], one_call[2 * i], 0.1) << "frame " << i;
        ASSERT_NEAR(two_calls[2 * i + 1], one_call[2 * i + 1], 0.1) << "frame " << i;
    }
    const float rise_before = two_calls[2 * 60] - two_calls[2 * 59];
    const float rise_across = two_calls[2 * 61] - two_calls[2 * 60];
    EXPECT_NEAR(rise_across, rise_before, 0.1);
    // Once the ramp has ended both renders hold the same gain at the same position.
    for (int i = 128; i < 200; ++i) ASSERT_EQ(two_calls[2 * i], one_call[2 * i]) << "frame " << i;
    EXPECT_EQ(split->position, after_one.position);
    EXPECT_EQ(split->position_fraction, after_one.position_fraction);
    EXPECT_EQ(split->current_left, 100 * 256);
    EXPECT_EQ(split->current_right, 30 * 256);
    EXPECT_EQ(split->ramp_frames, 0);
}

// A gain change during a ramp starts a new full ramp from the gain reached so far.
TEST_F(MixerTest, NewTargetDuringRampRestartsRamp) {
    TestSample t;
    make_constant_sample(&t, 1000, 8000);
    Voice* v = triggered_voice(0, &t.sample, ONE, 120, 120);
    std::vector<float> buffer(2 * 400, 0.0f);
    mix_voices(buffer.data(), 64);
    const int32_t reached = v->current_left;
    EXPECT_NEAR(reached, 60 * 256, 256);
    v->left_volume = 10;
    v->right_volume = 10;
    mix_voices(buffer.data() + 2 * 64, 64);
    EXPECT_EQ(v->ramp_frames, 64);
    EXPECT_EQ(v->ramp_left_target, 10);
    int32_t expected_current;
    std::vector<float> model =
        agreed_ramp(reached, agreed_step(reached, 10), 64, 8000.0, &expected_current);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(buffer[2 * (64 + i)], model[i]) << "frame " << i;
    EXPECT_EQ(v->current_left, expected_current);
    mix_voices(buffer.data() + 2 * 128, 100);
    EXPECT_EQ(v->current_left, 10 * 256);
    EXPECT_EQ(buffer[2 * 227], (float)(8000.0 * (double)(10.0f / 255.0f)));
}

// Three loud voices: the float sum passes full scale and convert_mix clips it.
TEST_F(MixerTest, ThreeVoicesClipAtFullScale) {
    TestSample loud, quiet;
    make_constant_sample(&loud, 64, 30000);
    make_constant_sample(&quiet, 64, -30000);
    for (int i = 0; i < 3; ++i) steady_voice(i, &loud.sample, 0, ONE, 127, 127);
    for (int i = 3; i < 6; ++i) steady_voice(i, &quiet.sample, 0, ONE, 127, 0);
    std::vector<float> buffer(2 * 16, 0.0f);
    mix_voices(buffer.data(), 16);
    EXPECT_GT(buffer[1], 32767.0f);
    std::vector<int16_t> pcm(2 * 16, 0);
    convert_mix(pcm.data(), buffer.data(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(pcm[2 * i], 0, 1);  // loud and quiet cancel on the left
        EXPECT_EQ(pcm[2 * i + 1], 32767);
    }
    std::memset(voices, 0, sizeof(voices));
    for (int i = 0; i < 3; ++i) steady_voice(i, &quiet.sample, 0, ONE, 127, 127);
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    mix_voices(buffer.data(), 16);
    convert_mix(pcm.data(), buffer.data(), 16);
    for (int16_t x : pcm) EXPECT_EQ(x, -32768);
}

struct RoundCase {
    float in;
    int16_t out;
};

class ConvertMixTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ConvertMixTest, RoundsToNearestEvenAndClips) {
    const float buffer[2] = {GetParam().in, 0.0f};
    int16_t pcm[2] = {1234, 1234};
    convert_mix(pcm, buffer, 1);
    EXPECT_EQ(pcm[0], GetParam().out);
    EXPECT_EQ(pcm[1], 0);
}

const float INF = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ConvertMixTest,
    ::testing::Values(RoundCase{2.5f, 2}, RoundCase{3.5f, 4}, RoundCase{0.5f, 0},
                      RoundCase{1.5f, 2}, RoundCase{-2.5f, -2}, RoundCase{-3.5f, -4},
                      RoundCase{2.4999f, 2}, RoundCase{2.5001f, 3}, RoundCase{32766.5f, 32766},
                      RoundCase{32767.0f, 32767}, RoundCase{32767.5f, 32767},
                      RoundCase{-32768.0f, -32768}, RoundCase{-32768.5f, -32768},
                      RoundCase{-32769.0f, -32768}, RoundCase{1e9f, 32767},
                      RoundCase{-1e9f, -32768}, RoundCase{INF, 32767}, RoundCase{-INF, -32768},
                      RoundCase{std::numeric_limits<float>::quiet_NaN(), 0}));

TEST(ConvertMix, NothingForNoFramesOrMissingBuffers) {
    const float buffer[2] = {100.0f, 200.0f};
    int16_t pcm[2] = {7, 7};
    convert_mix(pcm, buffer, 0);
    convert_mix(pcm, buffer, -1);
    convert_mix(pcm, nullptr, 1);
    convert_mix(nullptr, buffer, 1);
    EXPECT_EQ(pcm[0], 7);
    EXPECT_EQ(pcm[1], 7);
}

}  // namespace
