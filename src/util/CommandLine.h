#pragma once
// The command line of every program: --help and --version are answered here (exit 0, nothing
// else done: no settings read or written, no database opened, no provider called), an unknown
// option or a wrong number of arguments prints the usage on standard error (exit 2).
//
//   ProgramCommandLine line("tessaly-dbinit", "tessaly-dbinit FILE [--demo]", "Creates ...");
//   line.parser.addOption(demo);
//   if (const std::optional<int> rc = line.Parse(argc, argv, 1, 1)) return *rc;
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// The version the programs were built as (the project's version).
QString BuildVersion();

class ProgramCommandLine {
public:
    // `usage`: the synopsis lines, without "usage: "; `about`: one paragraph of what the program
    // does; `options`: the help lines of the program's own options ("  --demo  adds ..."), or
    // empty. --help and --version are added here.
    ProgramCommandLine(QString program, QString usage, QString about, QString options = QString());

    // Add the program's options before Parse.
    QCommandLineParser parser;
    // The version --version prints; BuildVersion() unless set.
    QString version;

    // Parses the arguments (argv[0] is the program). Returns the exit code when the program
    // must end now (0 after --help or --version, 2 after a parse error), else nothing: then
    // parser holds the options and positional arguments.
    std::optional<int> Parse(int argc, char** argv, int minPositional = 0, int maxPositional = 0);
    std::optional<int> Parse(const QStringList& arguments, int minPositional = 0, int maxPositional = 0);

    // "usage: ..." with the options, as --help prints it.
    QString HelpText() const;
    // Prints "<program>: <what>" and the usage on standard error; returns 2.
    int UsageError(const QString& what) const;

private:
    QString m_program;
    QString m_usage;
    QString m_about;
    QString m_options;
};
