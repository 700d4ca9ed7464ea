// The intro from start to end: load and play the song, open the window, run the message loop, release.
#pragma once

// The title of the window: 98 characters.
extern const char* const WINDOW_TITLE;

// Runs the whole intro on the calling thread and returns the process exit code: the wParam of
// the last message taken (0 after WM_QUIT), or 0 when the song or the window cannot be made.
int runIntro();
