// Test-only failures of the Linux window-system calls, so every creation and release error path can run.
#pragma once

// Replaces the set of failing calls by a comma-separated list of call names as the API spells
// them ("GetDC", "wglMakeCurrent"); "name@N" fails only the N-th call (1-based) counted from now.
// Unknown names are kept and simply never match. Null or "" clears the set.
// At first use the set comes from the environment variable TEXTRO_FAIL.
void fault_inject(const char* list);

// Counts one call of the named function; true when that call is to fail.
bool fault_should_fail(const char* call);
