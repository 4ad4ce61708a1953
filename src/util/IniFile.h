#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// A Windows-style INI file, read and written in place: a write changes only the line of its
// key (or adds the section or key), so comments, other sections and other keys survive.
// Section and key names compare without regard to case. The file is read as UTF-8.
class IniFile {
public:
    explicit IniFile(const QString& path);
    // The settings as if `content` were the file at `path` (the file itself is not read); a
    // write then goes to `path` as usual.
    static IniFile FromContent(const QString& path, const QByteArray& content);
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Writes through to the file at once; throws SettingsError when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    bool SectionExists(const QString& section) const;
    // True when the section holds the key, whatever its value (an empty one too).
    bool HasKey(const QString& section, const QString& key) const;
    const QString& path() const { return m_path; }

private:
    IniFile() = default;
    void load();
    void setContent(const QByteArray& content);
    void save() const;
    int findSection(const QString& section) const;  // line index of the header, or -1
    int findKey(int sectionLine, const QString& key) const;
    QString m_path;
    QStringList m_lines;
};
