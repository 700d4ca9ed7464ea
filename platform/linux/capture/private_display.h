// A virtual X server of the capture's own, so that it needs no display on the user's side and
// draws on the same kind of display as the intro's tests.
#pragma once

#include <string>

// Starts Xvfb (1024x768, 24-bit, no TCP) on a free display and points DISPLAY and SDL's video
// driver at it. False with the reason in `error` when the server cannot be started in 30 s.
bool start_private_display(std::string& error);

// Ends the server started above; harmless when none runs.
void stop_private_display();

// Process id of the running server, 0 when none (for clean-up on an interrupt).
int private_display_pid();
