// Helpers for tests on a real window: box lists and cleaning up whatever a failure left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/linux/fault_injection.h"
#include "platform/linux/platform_state.h"
#include "platform/linux/test_seam.h"
#include "shell/window.h"

typedef std::vector<std::pair<std::string, std::string>> BoxList;  // caption, text

inline BoxList shownBoxes() {
    BoxList boxes;
    for (const BoxRecord& b : seam_message_boxes()) boxes.push_back({b.caption, b.text});
    return boxes;
}

// Every box has the flags its caption calls for: creation errors an exclamation mark,
// release errors the information icon, both with only an OK button.
inline void expectBoxFlags() {
    for (const BoxRecord& b : seam_message_boxes()) {
        if (b.caption == "ERROR") EXPECT_EQ(b.type, UINT(MB_OK | MB_ICONEXCLAMATION)) << b.text;
        else EXPECT_EQ(b.type, UINT(MB_OK | MB_ICONINFORMATION)) << b.text;
    }
}

// Releases what a deliberately failed release left, so the next test starts clean.
inline void releaseLeftovers() {
    fault_inject("");
    while (!platform_windows().empty()) DestroyWindow(platform_windows().front());
    UnregisterClassA("OpenGL", GetModuleHandleA(nullptr));
    instanceHandle = nullptr;
    windowHandle = nullptr;
    deviceContext = nullptr;
    renderingContext = nullptr;
}

inline void expectNothingLeft() {
    EXPECT_EQ(seam_live_windows(), 0);
    EXPECT_EQ(seam_registered_classes(), 0);
    EXPECT_EQ(seam_taken_device_contexts(), 0);
    EXPECT_EQ(seam_live_rendering_contexts(), 0);
}
