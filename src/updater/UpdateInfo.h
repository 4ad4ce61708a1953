#pragma once
// The update information file: UTF-8 JSON
//   {"version": "5.23.0", "message": "...",
//    "files": [{"url": "https://.../Tessaly", "path": "Tessaly", "size": 123456, "sha256": "<64 hex>"}]}
// `path` is where the file goes, relative to the program folder, with forward slashes.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct UpdateFile {
    QString url;
    QString path;
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes
};

struct UpdateInfo {
    QString version;
    QString message;  // empty when the file has none
    QList<UpdateFile> files;
};

// Reads the information file. Throws UpdateRefused (kind Malformed or UnsafePath) when it is not
// valid JSON of that shape, when a version, url, size or sha256 is missing or wrong, or when a
// path is not a safe relative path (SafeRelativePath), or when two files go to one path.
UpdateInfo ParseUpdateInfo(const QByteArray& json);

// The path when it is a plain relative path inside the program folder: not empty, no leading
// "/" or drive letter, no backslash, no empty, "." or ".." part, no control characters.
// Nothing otherwise.
std::optional<QString> SafeRelativePath(const QString& path);

// The characters after the last "/" of a URL; the whole URL when it has none.
QString FileNameFromUrl(const QString& url);
