#include "Log.h"

namespace Log {

void Write(Level, const QString&) {}

}  // namespace Log
