// The benchmarks' reading of the process's own memory figures.
#pragma once

#include <fstream>
#include <string>

// "VmRSS:" (the resident set now) or "VmHWM:" (its peak so far) of /proc/self/status, in MB.
inline double StatusMB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return double(std::stoull(line.substr(field.size()))) / 1024.0;
    return 0;
}
