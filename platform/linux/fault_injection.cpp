// Named failures for the window-system calls, driven by tests or by TEXTRO_FAIL.
#include "platform/linux/fault_injection.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FaultRule {
    std::string call;  // function name as the API spells it
    long nth;          // 0: every call fails; N: only the N-th call from injection fails
    long calls;        // calls of this function counted since injection
};

struct FaultState {
    bool loaded = false;            // environment read
    std::vector<FaultRule> rules;   // active failures
};

FaultState& state() {
    static FaultState s;
    return s;
}

void parse(const char* list) {
    FaultState& s = state();
    s.loaded = true;
    s.rules.clear();
    if (list == nullptr) return;
    std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        FaultRule rule{item, 0, 0};
        size_t at = item.find('@');
        if (at != std::string::npos) {
            rule.call = item.substr(0, at);
            char* stop = nullptr;
            long n = std::strtol(item.c_str() + at + 1, &stop, 10);
            // A count that is not a positive number never matches rather than failing everything.
            rule.nth = (stop != nullptr && *stop == '\0' && n > 0) ? n : -1;
        }
        s.rules.push_back(rule);
    }
}

}  // namespace

void fault_inject(const char* list) { parse(list); }

bool fault_should_fail(const char* call) {
    FaultState& s = state();
    if (!s.loaded) parse(std::getenv("TEXTRO_FAIL"));
    bool fail = false;
    for (FaultRule& rule : s.rules) {
        if (rule.call != call) continue;
        rule.calls++;
        if (rule.nth == 0 || rule.nth == rule.calls) fail = true;
    }
    return fail;
}
