#pragma once
// Why an update was refused or failed. The program folder is unchanged whenever one is thrown.
#include "util/Errors.h"

enum class RefusalKind {
    Malformed,  // the information file is not what it should be
    BadSignature,  // the signature is missing, unreadable or does not match
    UnsafePath,  // a file would go outside the program folder
    SizeMismatch,
    HashMismatch,
    Certificate,  // the server's certificate is not trusted
    Redirect,  // a redirect other than from http to https
    Network,  // the server refused the request or the transfer broke
    LocalFiles,  // the staging folder or a file of the program folder could not be written
};

class UpdateRefused : public TessalyError {
public:
    UpdateRefused(RefusalKind kind, const QString& text, const QString& file = QString())
        : TessalyError(text), m_kind(kind), m_file(file)
    {
    }
    RefusalKind kind() const { return m_kind; }
    // The file's path in the information file, when the refusal is about one file.
    const QString& file() const { return m_file; }

private:
    RefusalKind m_kind;
    QString m_file;
};
