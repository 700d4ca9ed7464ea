// SIGINT and SIGTERM while a window exists become one close request each for the message pump;
// with no window, or with the last request not yet taken, they end the process as usual; a
// handler the program installed itself stays. The death tests run in a fresh process each, so
// no handler from an earlier test is inherited.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            quit_requests_watch_signals();
            quit_requests_window_exists(false);
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(QuitRequestsDeathTest, ASecondSignalBeforeTheFirstWasTakenEndsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            quit_requests_watch_signals();
            quit_requests_window_exists(true);
            raise(SIGINT);
            raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

void exit_seven(int) { _exit(7); }

TEST(QuitRequestsDeathTest, AHandlerTheProgramInstalledStays) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            struct sigaction own {};
            own.sa_handler = exit_seven;
            sigemptyset(&own.sa_mask);
            sigaction(SIGTERM, &own, nullptr);
            quit_requests_watch_signals();
            quit_requests_window_exists(true);
            raise(SIGTERM);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
