// Sample synthesis for the built-in song. Everything is integer arithmetic (no libm, no
// floating point), so the frames are the same on every machine and compiler.
#include "tools/song_synth.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int32_t DRUM_RATE = 16726;  // frames per second of the drum samples played at C-5

// Floor of v / 2^s for signed v, independent of how the compiler shifts negative numbers.
int64_t asr64(int64_t v, int s) {
    if (v >= 0) return v >> s;
    return -((-v + ((int64_t(1) << s) - 1)) >> s);
}

// sin(x) for x in 0..pi/2, both in Q30, from the Taylor series up to x^17.
int64_t sin_q30(int64_t x) {
    const int64_t x2 = asr64(x * x, 30);
    int64_t term = x;
    int64_t sum = x;
    for (int k = 1; k <= 8; ++k) {
        term = -asr64(term * x2, 30) / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

const std::array<int32_t, 4096>& sine_table() {
    static const std::array<int32_t, 4096> table = [] {
        constexpr int64_t HALF_PI_Q30 = 1686629713;
        std::array<int32_t, 4096> t{};
        for (int i = 0; i < 4096; ++i) {
            const int q = i & 1023;
            const int quadrant = i >> 10;
            const int a = (quadrant & 1) ? 1024 - q : q;
            const int64_t s = sin_q30(a * HALF_PI_Q30 / 1024);
            int64_t v = (s * 32767 + (int64_t(1) << 29)) >> 30;
            if (v > 32767) v = 32767;
            t[i] = int32_t(quadrant >= 2 ? -v : v);
        }
        return t;
    }();
    return table;
}

// The song's own noise: a 32-bit linear congruential generator, -32768..32767.
struct Noise {
    uint32_t state;
    int32_t next() {
        state = state * 1664525u + 1013904223u;
        return int32_t(state >> 16) - 32768;
    }
};

// Phase step per frame for a frequency in Hz at the drum rate.
uint32_t drum_step(int64_t hz) { return uint32_t((hz << 32) / DRUM_RATE); }

// One-pole low-pass state: y += (x - y) * k / 65536.
struct OnePole {
    int64_t y = 0;
    int64_t run(int64_t x, int64_t k) {
        y += asr64((x - y) * k, 16);
        return y;
    }
};

// Exponential decay by repeated subtraction: the level falls by 1/tc per frame.
struct Decay {
    int64_t level = int64_t(1) << 30;
    int64_t tc;
    explicit Decay(int64_t time_constant) : tc(time_constant) {}
    int64_t next() {
        const int64_t v = level;
        level -= level / tc;
        return v;
    }
};

int64_t apply(int64_t v, int64_t level_q30) { return asr64(v * level_q30, 30); }

// Scales raw values so the largest magnitude becomes `peak`.
std::vector<int16_t> normalise(const std::vector<int64_t>& raw, int64_t peak) {
    int64_t largest = 1;
    for (int64_t v : raw) largest = std::max(largest, v < 0 ? -v : v);
    std::vector<int16_t> out(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) out[i] = int16_t(raw[i] * peak / largest);
    return out;
}

// Linear fade over the last `frames` frames so a sample without loop ends in silence.
void fade_tail(std::vector<int64_t>& raw, size_t frames) {
    const size_t n = raw.size();
    for (size_t i = 0; i < frames && i < n; ++i) {
        const size_t at = n - 1 - i;
        raw[at] = raw[at] * int64_t(i) / int64_t(frames);
    }
}

SynthSample base(const char* name, bool sixteen_bit, SampleLoop loop, int8_t relative_note,
                 uint8_t volume) {
    SynthSample s{};
    s.name = name;
    s.sixteen_bit = sixteen_bit;
    s.loop = loop;
    s.volume = volume;
    s.panning = 128;
    s.relative_note = relative_note;
    return s;
}

void loop_all(SynthSample& s) {
    s.loop_start = 0;
    s.loop_length = uint32_t(s.frames.size());
}

// Metallic cluster: square waves at unrelated frequencies, as cymbals are often built.
int64_t metal(std::array<uint32_t, 6>& phases, const std::array<uint32_t, 6>& steps) {
    int64_t sum = 0;
    for (int i = 0; i < 6; ++i) {
        phases[i] += steps[i];
        sum += (phases[i] & 0x80000000u) ? -4096 : 4096;
    }
    return sum;
}

}  // namespace

int32_t sine_at(uint32_t phase) {
    const auto& t = sine_table();
    const uint32_t i = phase >> 20;
    const int64_t frac = (phase >> 4) & 0xFFFF;
    const int64_t a = t[i];
    const int64_t b = t[(i + 1) & 4095];
    return int32_t(a + asr64((b - a) * frac, 16));
}

SynthSample make_pulse_lead() {
    // 32 cycles of 64 frames whose pulse width sweeps 10..32..10 frames: a slow built-in
    // width modulation; a 64-frame cycle sounds an octave below C-4 at 8363 Hz.
    SynthSample s = base("pulse lead", false, SYNTH_LOOP_FORWARD, 12, 40);
    std::vector<int64_t> raw(32 * 64);
    for (int k = 0; k < 32; ++k) {
        const int tri = k < 16 ? k : 32 - k;
        const int duty = 10 + tri * 22 / 16;
        for (int t = 0; t < 64; ++t) raw[k * 64 + t] = (t < duty ? 64 - duty : -duty) * 1024;
    }
    // Soften the edges; the first pass only settles the filter so the loop joins.
    OnePole lp;
    std::vector<int64_t> soft(raw.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < raw.size(); ++i) soft[i] = lp.run(raw[i], 36000);
    s.frames = normalise(soft, 100);
    loop_all(s);
    return s;
}

SynthSample make_saw_lead() {
    // One 256-frame cycle of a saw built from 24 harmonics, the upper half tapered.
    SynthSample s = base("saw lead", true, SYNTH_LOOP_FORWARD, 36, 36);
    std::vector<int64_t> raw(256);
    for (int t = 0; t < 256; ++t) {
        int64_t sum = 0;
        for (int n = 1; n <= 24; ++n) {
            const int64_t weight = n <= 12 ? 65536 / n : 65536 * (25 - n) / (13 * n);
            sum += sine_at(uint32_t(n * t) << 24) * weight;
        }
        raw[t] = sum;
    }
    s.frames = normalise(raw, 24000);
    loop_all(s);
    return s;
}

SynthSample make_soft_pad() {
    // Three detuned voices (127, 128 and 129 cycles in 16384 frames, about 13 cents apart)
    // of a soft seven-harmonic wave. All partials are cosines with a whole number of cycles,
    // so the wave is mirror-symmetric at 0 and at 8192: storing the first half and playing
    // it ping-pong gives the whole period without a seam.
    SynthSample s = base("soft pad", true, SYNTH_LOOP_PINGPONG, 24, 40);
    static const int64_t harmonic[7] = {1000, 354, 192, 125, 89, 68, 54};
    static const int64_t cycles[3] = {127, 128, 129};
    static const int64_t voice_weight[3] = {700, 1000, 700};
    int64_t sign[3][7];
    Noise noise{0x5EED0001u};
    for (auto& row : sign)
        for (int64_t& v : row) v = noise.next() < 0 ? -1 : 1;
    std::vector<int64_t> raw(8192);
    for (uint32_t t = 0; t < 8192; ++t) {
        int64_t sum = 0;
        for (int v = 0; v < 3; ++v)
            for (int n = 0; n < 7; ++n) {
                const uint32_t cyc = uint32_t((n + 1) * cycles[v]) * (2 * t + 1);
                const int64_t c = sine_at((cyc << 17) + 0x40000000u);
                sum += c * harmonic[n] * voice_weight[v] * sign[v][n];
            }
        raw[t] = sum;
    }
    s.frames = normalise(raw, 22000);
    loop_all(s);
    return s;
}

SynthSample make_bell() {
    // Struck bell with a 32-frame fundamental: harmonic partials (1, 2, 3) that decay
    // slowly and inharmonic ones (2.76, 4.07, 5.4) that die within the attack. From frame
    // 6144 on only the harmonic partials remain, at a frozen level, so a 256-frame loop
    // (8 whole cycles) continues the tail; the instrument envelope fades it.
    SynthSample s = base("bell", true, SYNTH_LOOP_FORWARD, 0, 40);
    struct Partial {
        uint32_t step;  // phase step per frame
        int64_t amp;    // per mille
        int64_t tc;     // decay time constant, frames
        bool harmonic;
    };
    static const Partial partials[6] = {
        {1u << 27, 1000, 3200, true},  {1u << 28, 450, 2200, true},   {3u << 27, 160, 1500, true},
        {370440929u, 420, 900, false}, {546265153u, 200, 650, false}, {724775731u, 260, 480, false},
    };
    constexpr uint32_t TAIL = 6144;
    std::vector<int64_t> raw(TAIL + 256);
    int64_t level[6];
    uint32_t phase[6] = {};
    for (int p = 0; p < 6; ++p) level[p] = (partials[p].amp << 30) / 1000;
    for (uint32_t t = 0; t < raw.size(); ++t) {
        int64_t sum = 0;
        for (int p = 0; p < 6; ++p) {
            const Partial& pa = partials[p];
            if (t < TAIL || pa.harmonic) sum += apply(sine_at(phase[p]), level[p]);
            phase[p] += pa.step;
            if (t + 1 < TAIL) level[p] -= level[p] / pa.tc;
        }
        raw[t] = sum;
    }
    s.frames = normalise(raw, 26000);
    s.loop_start = TAIL;
    s.loop_length = 256;
    return s;
}

SynthSample make_bass() {
    // Half of a 256-frame cycle of an even wave with ten harmonics falling as 1/n; played
    // ping-pong it forms the whole cycle. Frames sit at half-frame times so both ends mirror.
    SynthSample s = base("bass", false, SYNTH_LOOP_PINGPONG, 36, 48);
    std::vector<int64_t> raw(128);
    for (uint32_t t = 0; t < 128; ++t) {
        int64_t sum = 0;
        for (uint32_t n = 1; n <= 10; ++n) {
            const int64_t weight = (n == 1 ? 98304 : 65536) / int64_t(n);
            const int64_t c = sine_at((n * (2 * t + 1) << 23) + 0x40000000u);
            sum += (n % 2 ? c : -c) * weight;
        }
        raw[t] = sum;
    }
    s.frames = normalise(raw, 110);
    loop_all(s);
    return s;
}

SynthSample make_chip_square() {
    SynthSample s = base("chip square", false, SYNTH_LOOP_FORWARD, 0, 24);
    s.frames.resize(32);
    for (int t = 0; t < 32; ++t) s.frames[t] = int16_t(t < 16 ? 72 : -72);
    loop_all(s);
    return s;
}

SynthSample make_kick() {
    // A sine falling from 170 Hz to 48 Hz over a few tens of milliseconds, with a short
    // noise click on top; sampled at 16726 Hz so that C-5 plays it at its own pitch.
    SynthSample s = base("kick", true, SYNTH_LOOP_NONE, 0, 56);
    std::vector<int64_t> raw(5200);
    Noise noise{0x0000C1C0u};
    Decay pitch(420);
    Decay amp(1900);
    uint32_t phase = 0;
    for (size_t t = 0; t < raw.size(); ++t) {
        const int64_t hz_q16 = (int64_t(48) << 16) + asr64((int64_t(170 - 48) << 16) * pitch.next(), 30);
        int64_t v = apply(sine_at(phase), amp.next());
        if (t < 64) v += noise.next() * int64_t(64 - t) / 256;
        phase += uint32_t((uint64_t(hz_q16) << 16) / DRUM_RATE);
        raw[t] = v;
    }
    fade_tail(raw, 400);
    s.frames = normalise(raw, 30000);
    return s;
}

SynthSample make_snare() {
    SynthSample s = base("snare", false, SYNTH_LOOP_NONE, 0, 44);
    std::vector<int64_t> raw(3600);
    Noise noise{0x00005A4Eu};
    Decay tone(450);
    Decay hiss(1000);
    OnePole lp, body;
    uint32_t p1 = 0, p2 = 0;
    for (size_t t = 0; t < raw.size(); ++t) {
        const int64_t n = noise.next();
        const int64_t low = lp.run(n, 40000);
        const int64_t band = low - body.run(low, 6000);
        const int64_t drum = (sine_at(p1) + sine_at(p2) / 2) * 3 / 5;
        raw[t] = apply(drum, tone.next()) + apply(band * 2, hiss.next());
        p1 += drum_step(190);
        p2 += drum_step(320);
    }
    fade_tail(raw, 300);
    s.frames = normalise(raw, 118);
    return s;
}

namespace {

// Bright noise with a metallic cluster, high-passed, decaying with time constant tc.
std::vector<int64_t> cymbal(size_t frames, int64_t tc, uint32_t seed) {
    static const int64_t hz[6] = {2960, 3510, 4170, 4930, 5870, 6620};
    std::array<uint32_t, 6> steps{}, phases{};
    for (int i = 0; i < 6; ++i) steps[i] = drum_step(hz[i]);
    std::vector<int64_t> raw(frames);
    Noise noise{seed};
    OnePole lp1, lp2;
    Decay amp(tc);
    for (size_t t = 0; t < frames; ++t) {
        const int64_t x = noise.next() * 2 + metal(phases, steps);
        const int64_t high = x - lp1.run(x, 22000);
        const int64_t higher = high - lp2.run(high, 9000);
        raw[t] = apply(higher, amp.next());
    }
    return raw;
}

}  // namespace

SynthSample make_hat() {
    SynthSample s = base("hihat", false, SYNTH_LOOP_NONE, 0, 28);
    std::vector<int64_t> raw = cymbal(5000, 1300, 0x000047A7u);
    fade_tail(raw, 300);
    s.frames = normalise(raw, 110);
    return s;
}

SynthSample make_crash() {
    SynthSample s = base("crash", false, SYNTH_LOOP_NONE, 0, 30);
    std::vector<int64_t> raw = cymbal(12000, 4200, 0x00C4A511u);
    fade_tail(raw, 1500);
    s.frames = normalise(raw, 110);
    return s;
}

SynthSample make_sleigh_bells() {
    // Five small jingles a few milliseconds apart, as one shake of a strap of bells.
    SynthSample s = base("sleigh bells", false, SYNTH_LOOP_NONE, 0, 30);
    static const int64_t hz[5] = {3150, 4420, 5280, 6530, 7390};
    static const size_t onset[5] = {0, 170, 390, 700, 1100};
    static const int64_t strength[5] = {1000, 650, 800, 450, 300};
    std::vector<int64_t> raw(3000, 0);
    Noise noise{0x00B311E5u};
    for (int j = 0; j < 5; ++j) {
        uint32_t phase[5] = {};
        Decay amp(260);
        OnePole lp;
        for (size_t t = onset[j]; t < raw.size(); ++t) {
            int64_t ring = 0;
            for (int p = 0; p < 5; ++p) {
                ring += sine_at(phase[p]);
                phase[p] += drum_step(hz[(p + j) % 5] + 37 * j);
            }
            const int64_t n = noise.next();
            const int64_t hiss = n - lp.run(n, 30000);
            raw[t] += apply((ring + hiss) * strength[j] / 1000, amp.next());
        }
    }
    fade_tail(raw, 300);
    s.frames = normalise(raw, 110);
    return s;
}
