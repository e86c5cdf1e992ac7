#pragma once
// Peak resident memory over a stretch of a benchmark, from Linux's own
// accounting: the high-water mark is reset at the start (clear_refs 5) and
// compared with what was resident then.

#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// A "Name:   1234 kB" field of /proc/self/status, in KiB; 0 when absent.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        mStart = statusKb("VmRSS:");
    }
    double bytes() const { return double(statusKb("VmHWM:") - mStart) * 1024.0; }
    double megabytes() const { return bytes() / (1024.0 * 1024.0); }

private:
    long mStart;
};

}  // namespace bench
