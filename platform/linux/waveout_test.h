// Test hooks of the Linux wave-out device.
#pragma once

#include <cstdint>

// The byte count the next opened device starts from (0 by default); lets tests reach the
// 32-bit position wrap without playing for 6.8 hours.
void waveout_set_initial_position(uint32_t bytes);

// Really closes the device a closed wave-out keeps open for the next open, and lets SDL's audio
// go; the next open then starts SDL audio afresh with the driver SDL_AUDIODRIVER names.
void waveout_close_kept_device();
