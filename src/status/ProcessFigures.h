#pragma once
// The process figures Prometheus' client libraries export under their usual names: resident
// memory, CPU time of all threads, and when the process started.
#include <QtGlobal>

struct ProcessFigures {
    qint64 residentBytes = 0;
    double cpuSeconds = 0;
    double startTimeSeconds = 0;  // since the Unix epoch
};

// Read from /proc and getrusage; a figure that cannot be read stays 0.
ProcessFigures ReadProcessFigures();
