#pragma once
// The peak resident memory of this process, as the benchmarks report it (Linux).

#include <cstdio>

// VmHWM of /proc/self/status, in MiB; 0 when it cannot be read.
inline double peak_resident_mib()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0.0;
    char line[256];
    double kib = 0.0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
    std::fclose(status);
    return kib / 1024.0;
}
