// Batch jobs on Linux: each job in a forked process, a few at a time.
#include "platform/process_jobs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

// The count of online processors, or 1 when sysconf fails or reports none.
int core_count() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

// Runs jobs 0..count-1, each in a forked child, with at most `parallel` alive at once. A child's
// exit status is what job returned. In the parent, finished is called in completion order, with ok
// true only for a normal exit with status 0. Returns how many jobs failed.
int run_jobs(int count, int parallel, int (*job)(int, void*), void (*finished)(int, bool, void*), void* context) {
    if (parallel < 1) parallel = 1;
    std::vector<pid_t> running;   // process of each running job, by job index
    // index_of[k] holds the job index of running[k]; both vectors are erased together.
    std::vector<int> index_of;
    int next = 0, failed = 0;
    while (next < count || !running.empty()) {
        while (next < count && (int)running.size() < parallel) {
            // Nothing buffered may be written twice, by parent and child.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid == 0) {
                const int code = job(next, context);
                std::fflush(stdout);
                std::fflush(stderr);
                // _exit skips the atexit handlers the child inherited from the parent.
                _exit(code);
            }
            // A failed fork counts the job as failed and moves on to the next job without waiting.
            if (pid < 0) {
                std::perror("xmrender: cannot start a process");
                failed++;
                finished(next++, false, context);
                continue;
            }
            running.push_back(pid);
            index_of.push_back(next++);
        }
        if (running.empty()) continue;
        int status = 0;
        // Waits for any child; a pid that is not in running matches nothing below.
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0 && errno == EINTR) continue;
        // Other waitpid errors end the loop, and the count so far is returned.
        if (done < 0) break;
        for (size_t k = 0; k < running.size(); k++) {
            if (running[k] != done) continue;
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            failed += ok ? 0 : 1;
            finished(index_of[k], ok, context);
            running.erase(running.begin() + (long)k);
            index_of.erase(index_of.begin() + (long)k);
            break;
        }
    }
    return failed;
}
