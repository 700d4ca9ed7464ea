// Batch work for tools: jobs run in processes of their own, a few at a time.
#pragma once

// The processors online; 1 where that cannot be told.
int core_count();

// Runs jobs 0..count-1, at most `parallel` at once, each in a process of its own (one after
// another in this process where processes cannot be forked). `job` returns the job's exit code;
// `finished` is called in the calling process as each job ends, in the order they end. Returns
// the number of jobs that failed (non-zero exit, or a process that could not start or died).
int run_jobs(int count, int parallel, int (*job)(int index, void* context),
             void (*finished)(int index, bool ok, void* context), void* context);
