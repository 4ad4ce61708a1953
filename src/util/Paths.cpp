/*
 * Resolves every file location from a Layout read from the paths file of the current program
 * folder, and falls back to the build rules beside the executable when a key is blank or the file
 * is absent. layout() rereads the file when the program folder changes or after Reload, under one
 * mutex, and hands back a copy so that no caller holds the lock. The operator's own files come
 * from the XDG base folders and answer empty once LeaveOutOperatorFiles has run.
 */
#include "util/Paths.h"
#include "util/Environment.h"
#include "util/IniFile.h"
#include "util/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace Paths {

namespace {

// What the paths file of one program folder says; an empty value keeps the build rule.
struct Layout {
    QString programFolder;
    bool packaged = false;
    QString settingsFile;
    QString stateFolder;
    QString logFolder;
    QString runtimeFolder;
    QString templateFolder;
};

// Atomic because LeaveOutOperatorFiles and the operator-file lookups may run on different threads;
// the shown code only ever sets it to true.
std::atomic<bool> g_noOperatorFiles {false};

// Function-local statics are built on first use, so the cache works even when called during other
// static initialisation.
std::mutex& layoutMutex()
{
    static std::mutex m;
    return m;
}

Layout& cachedLayout()
{
    static Layout layout;
    return layout;
}

bool& cacheValid()
{
    static bool valid = false;
    return valid;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

Layout readLayout(const QString& programFolder)
{
    Layout l;
    l.programFolder = programFolder;
    const QString file = programFolder + QStringLiteral("tessaly-paths.ini");
    // The file's existence alone makes the install packaged; its keys are read only then.
    l.packaged = QFileInfo::exists(file);
    if (!l.packaged)
        return l;
    const IniFile ini(file);
    const auto value = [&](const char* key) {
        const QString v = ini.ReadString(QStringLiteral("Paths"), QLatin1String(key), QString()).trimmed();
        if (v.isEmpty())
            return QString();
        // A relative value is appended directly, which works because programFolder ends with '/':
        // "/opt/app/" plus "../var" cleans to "/opt/var".
        return QDir::cleanPath(QDir::isRelativePath(v) ? programFolder + v : v);
    };
    l.settingsFile = value("SettingsFile");
    const auto folder = [&](const char* key) {
        const QString v = value(key);
        // cleanPath drops the trailing slash, so folders get it back here, while the settings file
        // keeps its cleaned form.
        return v.isEmpty() ? v : withSlash(v);
    };
    l.stateFolder = folder("StateFolder");
    l.logFolder = folder("LogFolder");
    l.runtimeFolder = folder("RuntimeFolder");
    l.templateFolder = folder("TemplateFolder");
    return l;
}

Layout layout()
{
    const QString programFolder = ProgramFolder();
    std::lock_guard<std::mutex> lock(layoutMutex());
    // Comparing the program folder lets a test's SetProgramFolder take effect without calling
    // Reload.
    if (!cacheValid() || cachedLayout().programFolder != programFolder) {
        cachedLayout() = readLayout(programFolder);
        cacheValid() = true;
    }
    return cachedLayout();
}

// An XDG base folder: the variable when it holds a full path, else `fallback` under the home
// folder; empty when neither is known.
QString xdgFolder(const char* variable, const char* fallback)
{
    const QString v = qEnvironmentVariable(variable);
    // An empty or relative variable is ignored and the home-based fallback is used instead.
    if (QDir::isAbsolutePath(v))
        return withSlash(v);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        return QString();
    return withSlash(home) + QLatin1String(fallback);
}

// The user's runtime folder as Qt finds it ($XDG_RUNTIME_DIR, else a private folder of Qt's
// own), else the temporary folder.
QString usersRuntimeFolder()
{
    // Qt answers empty when it cannot use a runtime folder, hence the two fallbacks.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return withSlash(dir);
}

}  // namespace

QString PathsFile()
{
    return ProgramFolder() + QStringLiteral("tessaly-paths.ini");
}

bool IsPackaged()
{
    return layout().packaged;
}

QString SettingsFile()
{
    const Layout l = layout();
    return l.settingsFile.isEmpty() ? l.programFolder + QStringLiteral("InitPrg.ini") : l.settingsFile;
}

QString StateFolder()
{
    const Layout l = layout();
    return l.stateFolder.isEmpty() ? l.programFolder : l.stateFolder;
}

QString LogFolder()
{
    const Layout l = layout();
    return l.logFolder.isEmpty() ? l.programFolder + QStringLiteral("Logs/") : l.logFolder;
}

QString RuntimeFolder()
{
    const Layout l = layout();
    if (!l.packaged)
        return usersRuntimeFolder();
    QString dir;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An operator's session folder wins over the RuntimeFolder key, so each logged-in user gets a
    // folder of their own.
    if (QDir::isAbsolutePath(session))
        dir = withSlash(session) + QStringLiteral("tessaly/");
    else if (!l.runtimeFolder.isEmpty())
        dir = l.runtimeFolder;
    else
        return usersRuntimeFolder();
    // Private to the user who makes it; an existing folder is left as it is.
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    return dir;
}

QString TemplateFolder()
{
    const Layout l = layout();
    return l.templateFolder.isEmpty() ? l.programFolder + QStringLiteral("pRep/") : l.templateFolder;
}

QString StationAddressFile()
{
    const QString name = QStringLiteral("IpSt.txt");
    return IsPackaged() ? RuntimeFolder() + name : GetTempFolder() + name;
}

QString OperatorSettingsFile()
{
    // Answers empty both after LeaveOutOperatorFiles and in a build layout.
    if (g_noOperatorFiles || !IsPackaged())
        return QString();
    const QString config = xdgFolder("XDG_CONFIG_HOME", ".config/");
    return config.isEmpty() ? QString() : config + QStringLiteral("tessaly/InitPrg.ini");
}

QString OperatorLogFolder()
{
    if (g_noOperatorFiles || !IsPackaged())
        return QString();
    const QString state = xdgFolder("XDG_STATE_HOME", ".local/state/");
    return state.isEmpty() ? QString() : state + QStringLiteral("tessaly/");
}

void LeaveOutOperatorFiles()
{
    g_noOperatorFiles = true;
}

void Reload()
{
    std::lock_guard<std::mutex> lock(layoutMutex());
    // Only marks the cache stale; the next layout() call reads the paths file again.
    cacheValid() = false;
}

}  // namespace Paths
