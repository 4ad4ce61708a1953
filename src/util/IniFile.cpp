/*
 * Keeps an INI file as a list of its lines and edits it in place. Reads find the section header,
 * then the key line under it, by scanning the lines. A write reloads the file, replaces or inserts
 * one line, and saves the whole list through QSaveFile with CRLF line ends.
 */
#include "util/IniFile.h"
#include "util/Errors.h"
#include <QFile>
#include <QSaveFile>

namespace {
bool isSectionHeader(const QString& line, QString* name = nullptr)
{
    // At least "[]" is needed. The name is trimmed, so "[ Log ]" names section Log.
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(';') || t.startsWith('#');
}
}

IniFile::IniFile(const QString& path) : m_path(path)
{
    load();
}

void IniFile::load()
{
    m_lines.clear();
    if (m_path.isEmpty())
        return;  // no file: no key
    QFile f(m_path);
    // A missing or unreadable file leaves no lines, so every read returns its default.
    if (!f.open(QIODevice::ReadOnly))
        return;
    setContent(f.readAll());
}

IniFile IniFile::FromContent(const QString& path, const QByteArray& content)
{
    IniFile ini;
    ini.m_path = path;
    ini.setContent(content);
    return ini;
}

void IniFile::setContent(const QByteArray& content)
{
    m_lines.clear();
    QString text = QString::fromUtf8(content);
    // The byte order mark is dropped so that a header on the first line still matches.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace("\r\n", "\n");
    m_lines = text.split('\n');
    // The empty piece after a final newline is dropped; without this, every save would add a blank
    // line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

void IniFile::save() const
{
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file whole.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw SettingsError(QStringLiteral("cannot write settings file %1: %2").arg(m_path, f.errorString()));
    for (const QString& l : m_lines) {
        f.write(l.toUtf8());
        f.write("\r\n");
    }
    if (!f.commit())
        throw SettingsError(QStringLiteral("cannot write settings file %1: %2").arg(m_path, f.errorString()));
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // The first matching header wins; a repeated section further down is never read.
        if (isSectionHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    // The scan stops at the next header. eq > 0 skips lines that start with "=", and the first
    // matching key wins.
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (isSectionHeader(m_lines[i]))
            return -1;
        if (isComment(m_lines[i]))
            continue;
        const int eq = m_lines[i].indexOf('=');
        if (eq > 0 && m_lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::SectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    if (k < 0)
        return def;
    const QString& line = m_lines[k];
    // Only the first "=" splits, so "a=b=c" gives "b=c" for key a.
    QString value = line.mid(line.indexOf('=') + 1).trimmed();
    // A value in matching quotes is read without them, as the Windows profile API does.
    if (value.size() >= 2 &&
        ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
        value = value.mid(1, value.size() - 2);
    return value;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Reloading discards this object's in-memory lines, so the edit applies to the file as it now
    // stands.
    load();  // pick up edits made by others since this object read the file
    const QString entry = key + '=' + value;
    int s = findSection(section);
    if (s < 0) {
        // A missing section is appended at the end of the file with its key.
        m_lines << QStringLiteral("[%1]").arg(section) << entry;
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            m_lines[k] = entry;
        } else {
            // After the section's last key (before trailing blank lines and the next section).
            int insertAt = s + 1;
            // Example: header at 3, keys at 4 and 5, a blank at 6, next header at 7; insertAt ends
            // at 6, keeping the blank line before the next section.
            for (int i = s + 1; i < m_lines.size() && !isSectionHeader(m_lines[i]); ++i)
                if (!m_lines[i].trimmed().isEmpty())
                    insertAt = i + 1;
            m_lines.insert(insertAt, entry);
        }
    }
    save();
}
