// Process entry: the Windows GUI entry point, and on Linux a plain main that calls it.
#include "platform/win32.h"
#include "shell/main_loop.h"

// The four arguments are not used: the intro takes no command line.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return runIntro(); }

#ifndef _WIN32
int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW); }
#endif
