#pragma once
// Records the exit codes that the program asked to end with, and returns.
#include "platform/ProcessEnd.h"
#include <QList>

class FakeProcessEnd : public ProcessEnd {
public:
    void EndOwnProcess(int exitCode) override { codes.append(exitCode); }
    QList<int> codes;
};
