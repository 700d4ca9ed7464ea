// The test seam of the Linux layer: scripted input, screenshots, pacing and close requests for tests.
//
// Switched on by the environment variable TEXTRO_TEST (read at first use); when it is unset the
// seam does nothing. Its text is a list of items separated by ';':
//   keys=F:down:VK,F:up:VK,...  queue WM_KEYDOWN / WM_KEYUP for virtual-key VK (decimal or 0x..)
//                               once F frames have been shown (F = 0: before the first frame);
//                               "sysdown"/"sysup" queue WM_SYSKEYDOWN / WM_SYSKEYUP with Alt held
//   shots=F,F,...               save frame F (1 = the first frame shown) as out/frame-FFFFF.png
//   close=F                     ask the window to close, as the window manager does, after frame F
//   nopace                      no vertical sync and no waiting in SwapBuffers
//   nobox                       message boxes go to standard error only
//   out=DIR                     folder for screenshots (default: the current folder)
// A frame is counted at each SwapBuffers.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

// Replaces the seam settings by a text written like TEXTRO_TEST. On an error the previous settings
// stay, the reason goes to standard error and the result is false. Null or "" turns the seam off.
bool seam_configure(const char* text);

// Tests: queues a message into the input stream once `frame` frames have been shown; the message
// goes to the oldest live window.
void seam_post_input(int frame, UINT message, WPARAM wParam, LPARAM lParam);

// Tests: called after every SwapBuffers with the number of frames shown so far (null: none).
void seam_on_swap(void (*hook)(int framesShown));

// Tools: called before every buffer swap with the frame about to be shown (1 = the first) and the
// drawable's size, while the frame is still in the back buffer (null: none).
void seam_on_before_swap(void (*hook)(int frame, int width, int height));

// Tests: called with every message PeekMessage removes from the queue, WM_QUIT included (null: none).
void seam_on_message(void (*hook)(const MSG* msg));

// Frames shown (SwapBuffers calls) since the process started.
int seam_frames_shown();

// True when vertical sync was obtained for the current context; false means SwapBuffers paces.
bool seam_vsync_active();

struct BoxRecord {
    std::string caption;  // box caption as passed
    std::string text;     // box text as passed
    UINT type;            // MB_* flags as passed
};

// Every message box shown since the process started (or since the last clear), oldest first.
const std::vector<BoxRecord>& seam_message_boxes();
void seam_clear_message_boxes();

// Handles still alive: windows, classes, device contexts taken by GetDC and not released,
// rendering contexts not deleted.
int seam_live_windows();
int seam_registered_classes();
int seam_taken_device_contexts();
int seam_live_rendering_contexts();

// ---- used by the rest of platform/linux ----------------------------------------------------------

// True when the seam turns pacing off.
bool seam_pacing_off();

// True when message boxes must not open a dialog.
bool seam_boxes_silent();

// Moves the scripted inputs that are due into `out` and reports whether a close request is due.
void seam_take_due(std::vector<MSG>& out, bool& closeDue);

// Before the buffer swap: saves the back buffer when this frame is to be kept.
void seam_before_swap(int width, int height);

// After the buffer swap: counts the frame and calls the swap hook.
void seam_after_swap();

// Calls the message hook.
void seam_message_taken(const MSG* msg);

// Records whether vertical sync was obtained.
void seam_set_vsync(bool active);

// Records a message box.
void seam_record_box(const char* caption, const char* text, UINT type);
