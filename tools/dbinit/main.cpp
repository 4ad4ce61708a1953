// Creates an embedded school database file from the SQL shipped in the program folder's db/.
//   tessaly-dbinit FILE [--demo]
#include "data/EmbeddedDatabase.h"
#include "util/CommandLine.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    ProgramCommandLine line(QStringLiteral("tessaly-dbinit"), QStringLiteral("tessaly-dbinit FILE [--demo]"),
        QStringLiteral("Creates an embedded school database FILE (Type=SQLITE in InitPrg.ini) from the SQL in\n"
                       "db/ of the program folder. An existing FILE is never touched."),
        QStringLiteral("  --demo         adds the demo data (a dedicated line, queued messages, a receipt)"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    line.parser.addOption(demo);
    // A value from Parse means the command line has already been answered or refused. The program
    // ends with that code before the application object exists.
    if (const std::optional<int> rc = line.Parse(argc, argv, 1, 1))
        return *rc;
    QCoreApplication app(argc, argv);
    // The path is made absolute so every message names the full file.
    const QString file = QFileInfo(line.parser.positionalArguments().first()).absoluteFilePath();
    // An existing file is refused with exit code 1, so a database already there is never
    // overwritten.
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "tessaly-dbinit: %s exists already; nothing done\n", qPrintable(file));
        return 1;
    }
    // A false return and a thrown TessalyError are both reported on standard error with code 1.
    // Only success prints the created path to standard output and returns 0.
    try {
        if (!CreateEmbeddedDatabase(file, line.parser.isSet(demo))) {
            std::fprintf(stderr, "tessaly-dbinit: could not create %s\n", qPrintable(file));
            return 1;
        }
    } catch (const TessalyError& e) {
        std::fprintf(stderr, "tessaly-dbinit: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("created %s\n", qPrintable(file));
    return 0;
}
