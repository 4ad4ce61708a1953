#pragma once

#include <QString>

// The program's log. Every program (window, service, command-line update) writes here; the sink
// is opened once at start-up. Until it is opened, lines go nowhere.
namespace Log {

enum class Level { Debug, Info, Warning, Error };

void Write(Level level, const QString& text);
inline void Debug(const QString& text) { Write(Level::Debug, text); }
inline void Info(const QString& text) { Write(Level::Info, text); }
inline void Warning(const QString& text) { Write(Level::Warning, text); }
inline void Error(const QString& text) { Write(Level::Error, text); }

}  // namespace Log
