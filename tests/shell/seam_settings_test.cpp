// The seam and fault settings accept every well-formed setting and refuse anything else.
#include <gtest/gtest.h>

#include "platform/linux/fault_injection.h"
#include "platform/linux/test_seam.h"

namespace {

TEST(SeamSettings, WellFormedSettingsAreAccepted) {
    // Settings are separated by ';' and empty pieces are skipped. Key entries are frame:kind:code
    // lists, and a code may be written in decimal or hex.
    const char* good[] = {
        "",
        ";;",
        "keys=120:down:32,200:up:32",
        "keys=0:sysdown:115,1:sysup:0x73",
        "shots=1,90;nopace;close=300;out=/tmp",
        "nobox;close=0",
    };
    for (const char* text : good) EXPECT_TRUE(seam_configure(text)) << text;
}

TEST(SeamSettings, MistakesAreRefusedAndKeepTheOldSettings) {
    ASSERT_TRUE(seam_configure("nobox;nopace"));
    // These are refused: an unknown key kind, a code of 0 or 256, a negative or non-numeric frame,
    // a missing field, a shot of 0, an empty or non-numeric list, a negative or empty close, an
    // empty out, an unknown name, a value on a flag, and a trailing comma.
    const char* bad[] = {
        "keys=1:press:32", "keys=1:down:256", "keys=1:down:0",  "keys=-1:down:32", "keys=1:down",
        "keys=x:down:32",  "shots=0",         "shots=abc",      "shots=",          "close=",
        "close=-2",        "out=",            "frobnicate",     "nopace=1",        "keys=1:down:32,",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(seam_configure(text)) << text;
        EXPECT_TRUE(seam_boxes_silent()) << text;
        EXPECT_TRUE(seam_pacing_off()) << text;
    }
    // A null string resets to the defaults, under which boxes are no longer silent.
    ASSERT_TRUE(seam_configure(nullptr));
    EXPECT_FALSE(seam_boxes_silent());
}

TEST(FaultInjection, EveryCallOrOnlyTheNthFails) {
    // "GetDC@2" fails only the second GetDC call; a bare name fails every call. Calls not named
    // never fail.
    fault_inject("GetDC@2,ReleaseDC");
    EXPECT_FALSE(fault_should_fail("GetDC"));
    EXPECT_TRUE(fault_should_fail("GetDC"));
    EXPECT_FALSE(fault_should_fail("GetDC"));
    EXPECT_TRUE(fault_should_fail("ReleaseDC"));
    EXPECT_TRUE(fault_should_fail("ReleaseDC"));
    EXPECT_FALSE(fault_should_fail("DestroyWindow"));
}

TEST(FaultInjection, BadCountsNeverMatchAndEmptyClears) {
    // A non-numeric, zero or empty count makes its entry match no call at all.
    fault_inject("GetDC@x,SetPixelFormat@0,ChoosePixelFormat@");
    for (const char* call : {"GetDC", "SetPixelFormat", "ChoosePixelFormat"})
        for (int i = 0; i < 3; i++) EXPECT_FALSE(fault_should_fail(call)) << call;
    fault_inject("GetDC");
    EXPECT_TRUE(fault_should_fail("GetDC"));
    fault_inject("");
    EXPECT_FALSE(fault_should_fail("GetDC"));
    // Null clears the faults the same way the empty string does.
    fault_inject(nullptr);
    EXPECT_FALSE(fault_should_fail("GetDC"));
}

}  // namespace
