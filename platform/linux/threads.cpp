// Win32 threads over POSIX threads: CreateThread, SetThreadPriority, CloseHandle, Sleep.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

#include "platform/win32.h"

namespace {

constexpr uint32_t THREAD_MAGIC = 0x54485244;  // tells a thread handle from anything else

struct ThreadRecord {
    uint32_t magic;
    pthread_t thread;
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
    std::atomic<pid_t> tid;          // kernel id, for per-thread nice values
    std::atomic<bool> returned;      // the start routine has returned
    std::atomic<bool> one_side_done; // set by whichever of thread end and CloseHandle comes
                                     // first; the second one frees the record
};

void release_record(ThreadRecord* record) {
    record->magic = 0;
    delete record;
}

void* run_thread(void* arg) {
    ThreadRecord* record = (ThreadRecord*)arg;
    record->tid = (pid_t)syscall(SYS_gettid);
    record->start(record->param);
    record->returned = true;
    if (record->one_side_done.exchange(true)) release_record(record);  // handle already closed
    return nullptr;
}

}  // namespace

HANDLE CreateThread(void*, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD,
                    DWORD* threadId) {
    if (start == nullptr) return nullptr;
    ThreadRecord* record = new (std::nothrow) ThreadRecord;
    if (record == nullptr) return nullptr;
    record->magic = THREAD_MAGIC;
    record->start = start;
    record->param = param;
    record->tid = 0;
    record->returned = false;
    record->one_side_done = false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) pthread_attr_setstacksize(&attr, stackSize < 65536 ? 65536 : stackSize);
    int result = pthread_create(&record->thread, &attr, run_thread, record);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        release_record(record);
        return nullptr;
    }
    if (threadId != nullptr) *threadId = (DWORD)(uintptr_t)record;
    return record;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    ThreadRecord* record = (ThreadRecord*)handle;
    if (record == nullptr || record->magic != THREAD_MAGIC) return FALSE;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL) {
        // Real-time round-robin where allowed (root or an rtprio limit), else the best nice value.
        sched_param param;
        param.sched_priority = sched_get_priority_max(SCHED_RR);
        if (pthread_setschedparam(record->thread, SCHED_RR, &param) == 0) return TRUE;
    }
    int nice_value = priority >= THREAD_PRIORITY_TIME_CRITICAL ? -20 : priority > 0 ? -priority : 0;
    for (int tries = 0; tries < 100 && record->tid == 0 && !record->returned; ++tries) Sleep(1);
    pid_t tid = record->tid;
    if (tid == 0) return FALSE;
    while (setpriority(PRIO_PROCESS, (id_t)tid, nice_value) != 0) {
        if (errno != EACCES && errno != EPERM) return FALSE;
        if (++nice_value > 0) return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    ThreadRecord* record = (ThreadRecord*)handle;
    if (record == nullptr || record->magic != THREAD_MAGIC) return FALSE;
    // A finished thread is joined; a running one is detached and keeps running, as on
    // Windows, and frees its record when it ends.
    pthread_t thread = record->thread;
    if (record->one_side_done.exchange(true)) {
        pthread_join(thread, nullptr);
        release_record(record);
    } else {
        pthread_detach(thread);
    }
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    timespec wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_nsec = (long)(milliseconds % 1000) * 1000000L;
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
