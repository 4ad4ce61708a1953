/*
 * Builds each program's help text and runs its command-line parse. --help, --version and argument
 * errors are answered by printing and returning an exit code. The version is TESSALY_VERSION,
 * fixed at build time.
 */
#include "util/CommandLine.h"
#include <cstdio>

#ifndef TESSALY_VERSION
#error "TESSALY_VERSION must be defined by the build"
#endif

QString BuildVersion()
{
    return QStringLiteral(TESSALY_VERSION);
}

namespace {
void writeTo(FILE* stream, const QString& text)
{
    // Written in the local 8-bit encoding and flushed at once, so the text is out before the
    // program returns its exit code.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
}

ProgramCommandLine::ProgramCommandLine(QString program, QString usage, QString about, QString options)
    : version(BuildVersion()),
      m_program(std::move(program)),
      m_usage(std::move(usage)),
      m_about(std::move(about)),
      m_options(std::move(options))
{
    parser.addOption(QCommandLineOption(QStringList {QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringList {QStringLiteral("v"), QStringLiteral("version")}));
}

QString ProgramCommandLine::HelpText() const
{
    QString text;
    const QStringList lines = m_usage.split(QLatin1Char('\n'));
    // The first synopsis line gets "usage: " and each later one seven spaces, so all of them line
    // up.
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += (i == 0 ? QStringLiteral("usage: ") : QStringLiteral("       ")) + lines[i] + QLatin1Char('\n');
    text += QLatin1Char('\n') + m_about + QLatin1Char('\n');
    text += QStringLiteral("\noptions:\n");
    // The program's options get a final newline if they lack one, so the built-in lines start on a
    // line of their own.
    if (!m_options.isEmpty())
        text += m_options + (m_options.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
    text += QStringLiteral("  -h, --help     this text\n"
                           "  -v, --version  the program's version\n");
    return text;
}

int ProgramCommandLine::UsageError(const QString& what) const
{
    writeTo(stderr, m_program + QStringLiteral(": ") + what + QLatin1Char('\n') + HelpText());
    return 2;
}

std::optional<int> ProgramCommandLine::Parse(int argc, char** argv, int minPositional, int maxPositional)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return Parse(arguments, minPositional, maxPositional);
}

std::optional<int> ProgramCommandLine::Parse(const QStringList& arguments, int minPositional, int maxPositional)
{
    // Order matters: a parse error wins over --help, and --help wins over --version. The
    // positional count is checked only when neither of them was given.
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        writeTo(stdout, HelpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeTo(stdout, m_program + QLatin1Char(' ') + version + QLatin1Char('\n'));
        return 0;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional)
        return UsageError(QStringLiteral("too few arguments"));
    if (n > maxPositional)
        return UsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().value(maxPositional)));
    return std::nullopt;
}
