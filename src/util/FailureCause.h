#pragma once
// What a failure was, in a few words, and what to do about it: named beside a generic text
// (the status bar and the log line beside a balloon), and by tessaly-service --check.
#include <QString>
#include <exception>

struct FailureCause {
    QString what;  // "the provider's host cannot be found", "the database", ...
    QString detail;  // the error's own text
    QString advice;  // what to look at
    // "<what>: <detail>"
    QString Text() const;
};

FailureCause CauseOf(const std::exception& e);
// Inside a catch block: the cause of the error being handled.
FailureCause CurrentFailureCause();
