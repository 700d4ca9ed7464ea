// SIGINT and SIGTERM while a window exists become one close request each for the message pump;
// with no window, or with the last request not yet taken, they end the process as usual.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/linux/quit_requests.h"

namespace {

TEST(QuitRequests, ASignalWhileAWindowExistsIsOneCloseRequest) {
    quit_requests_watch_signals();
    quit_requests_window_exists(true);
    for (int number : {SIGINT, SIGTERM}) {
        EXPECT_FALSE(quit_requests_take_signal());
        raise(number);
        EXPECT_TRUE(quit_requests_take_signal()) << number;
        EXPECT_FALSE(quit_requests_take_signal()) << number;
    }
    quit_requests_window_exists(false);
}

TEST(QuitRequestsDeathTest, WithoutAWindowTheSignalEndsTheProcess) {
    EXPECT_EXIT(
        {
            quit_requests_watch_signals();
            quit_requests_window_exists(false);
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(QuitRequestsDeathTest, ASecondSignalBeforeTheFirstWasTakenEndsTheProcess) {
    EXPECT_EXIT(
        {
            quit_requests_watch_signals();
            quit_requests_window_exists(true);
            raise(SIGINT);
            raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
