// How the process is asked to end on Linux: SDL is kept from deciding that itself, and SIGINT and
// SIGTERM become a close request for the main window.
#pragma once

// Sets the SDL hints that keep SDL from installing signal handlers and from quitting when the
// last window closes. Called before any SDL subsystem starts, whichever starts first.
void quit_requests_configure_sdl();

// Installs the SIGINT and SIGTERM handlers (once), for each signal whose disposition is still the
// default. While a window exists a signal only raises a flag for the message pump; with no
// window, or when the previous signal has not been taken yet, the signal ends the process as it
// would without a handler.
void quit_requests_watch_signals();

// Tells the handlers whether a window exists that a signal can close.
void quit_requests_window_exists(bool exists);

// True once for every signal received while a window existed; clears the flag.
bool quit_requests_take_signal();
