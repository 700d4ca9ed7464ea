// The per-tick trace hook.
#include "player/trace.h"

namespace {
// One hook and its user pointer are shared by every song. set_trace_hook with null turns tracing
// off.
TraceHook installed_hook = nullptr;
void* installed_user = nullptr;
}  // namespace

void set_trace_hook(TraceHook hook, void* user) {
    installed_hook = hook;
    installed_user = user;
}

void trace_tick(const Song* song) {
    if (!installed_hook) return;
    // The snapshot is zeroed first, so unused channel slots and the voice fields of unlinked
    // channels read as 0.
    TickTrace trace = {};
    trace.order_position = song->order_position;
    trace.row = song->row;
    trace.tick = song->tick;
    trace.global_volume = song->global_volume;
    int32_t count = song->num_channels;
    if (count < 0) count = 0;
    if (count > MAX_CHANNELS) count = MAX_CHANNELS;
    trace.num_channels = count;
    for (int32_t i = 0; i < count; ++i) {
        const Channel& c = channels[i];
        TraceChannel& t = trace.channels[i];
        t.period = c.period;
        t.period_offset = c.period_offset;
        t.volume = c.volume;
        t.volume_offset = c.volume_offset;
        t.panning = c.panning;
        t.fadeout_volume = c.fadeout_volume;
        t.volume_envelope = c.volume_env.value;
        t.panning_envelope = c.panning_env.value;
        t.update_flags = c.update_flags;
        // -1 marks a channel that is not yet linked to a voice.
        t.voice = c.voice ? c.voice->index : -1;
        if (c.voice) {
            t.voice_volume = c.voice->volume;
            t.voice_panning = c.voice->panning;
            t.step = c.voice->step;
            t.step_fraction = c.voice->step_fraction;
        }
    }
    // The trace lives on this function's stack, so the hook's pointer is valid only during the
    // call.
    installed_hook(&trace, installed_user);
}
