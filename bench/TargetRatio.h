#pragma once
// A measured ratio beside its target, printed as one line of a fixed form
// ("ratio | what | value | target | verdict") that `./dev bench` gathers
// from every program into its closing table.

#include <cstdio>
#include <string>

enum class RatioBound { AtMost, AtLeast, None };

inline void PrintTargetRatio(const std::string& what, double ratio, RatioBound bound, double target = 0.0)
{
    char goal[32] = "-";
    const char* verdict = "-";
    if (bound != RatioBound::None) {
        std::snprintf(goal, sizeof goal, "%s %.2f", bound == RatioBound::AtMost ? "<=" : ">=", target);
        const bool holds = bound == RatioBound::AtMost ? ratio <= target : ratio >= target;
        verdict = holds ? "holds" : "MISSED";
    }
    std::printf("ratio | %s | %.3f | %s | %s\n", what.c_str(), ratio, goal, verdict);
    std::fflush(stdout);
}
