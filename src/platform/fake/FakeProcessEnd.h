#pragma once
// Records how and with which exit code the program asked to end, and returns.
#include "platform/ProcessEnd.h"
#include <QList>
#include <QStringList>

class FakeProcessEnd : public ProcessEnd {
public:
    void EndOwnProcess(int exitCode) override { record(QStringLiteral("end"), exitCode); }
    void TerminateOwnProcess(int exitCode) override { record(QStringLiteral("terminate"), exitCode); }
    void HaltOwnProcess(int exitCode) override { record(QStringLiteral("halt"), exitCode); }
    QList<int> codes;
    QStringList ways;  // "end", "terminate" or "halt", one per code

private:
    void record(const QString& way, int code)
    {
        ways.append(way);
        codes.append(code);
    }
};
