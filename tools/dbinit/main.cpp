// Creates an embedded school database file from the SQL shipped in the program folder's db/.
//   tessaly-dbinit FILE [--demo]
#include "data/EmbeddedDatabase.h"
#include "util/Errors.h"
#include "util/ProgramFolder.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != QLatin1String("--demo"))) {
        std::fprintf(stderr, "usage: tessaly-dbinit FILE [--demo]\n");
        return 2;
    }
    const QString file = QFileInfo(args[1]).absoluteFilePath();
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "tessaly-dbinit: %s exists already; nothing done\n", qPrintable(file));
        return 1;
    }
    try {
        if (!CreateEmbeddedDatabase(file, args.size() == 3)) {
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
