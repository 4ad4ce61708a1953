#pragma once
// Writing a small file so that nothing that stood at its name is written through.
#include <QByteArray>
#include <QString>

// Writes `content` into a new file beside `path` and renames it over `path`. Whatever stood at
// `path` (a file of any mode, a hard link, a symbolic link) is replaced, never written through or
// followed; a reader sees the old file or the whole new one. The new file has mode 0644.
// Throws SettingsError naming `path`, the step and the system's reason when it cannot be done;
// then no new file is left beside it.
void ReplaceFile(const QString& path, const QByteArray& content);
