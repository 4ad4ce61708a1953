#pragma once
#include <QString>

// The user's temporary folder, or a fallback folder when it neither exists nor can be
// created; always with a trailing separator. Throws SettingsError when none can be used.
QString GetTempFolder();
// The operating system's own folder. Throws SettingsError when it cannot be determined.
QString GetWindowsFolder();
// The characters after the last path separator; the whole text when it has none.
QString FileNameOfPath(const QString& path);
