// Ctrl+C or a kill during a capture: no half-written video and no stray X server stay behind.
#pragma once

// On SIGINT, SIGTERM or SIGHUP from now on: removes the file at `partialPath` (kept by pointer,
// it must live until the end), ends the private X server and exits with 128 + the signal.
void remove_on_interrupt(const char* partialPath);
