// Batch jobs on Windows: no fork, so the jobs run one after another in this process.
#include "platform/process_jobs.h"

int core_count() { return 1; }

int run_jobs(int count, int, int (*job)(int, void*), void (*finished)(int, bool, void*), void* context) {
    int failed = 0;
    for (int i = 0; i < count; i++) {
        const bool ok = job(i, context) == 0;
        failed += ok ? 0 : 1;
        finished(i, ok, context);
    }
    return failed;
}
