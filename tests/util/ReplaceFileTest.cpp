// A file written by a new file renamed over its name: whatever stood there is replaced, never
// written through, and a failure leaves nothing behind.
#include "util/Errors.h"
#include "util/ReplaceFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed open yields "<unreadable>", so it cannot equal any expected content, even an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// No folders are made here; every path lies directly in the test's temporary folder.
void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// What stands at the name before the write; `victim` is another file of the folder that a
// link may point at.
struct ReplaceCase {
    const char* name;
    // `plant` puts whatever the case needs at `target` before the write, and may use or remove
    // `victim`.
    std::function<void(const QString& target, const QString& victim)> plant;
    bool replaced;  // false: the write fails and names the file
};

// ReadOnlyFile is still replaced despite mode 0444, because a new file takes the name instead of
// the old one being opened. In SymbolicLinkToAMissingFile the link dangles, so writing through it
// would create `victim`; the test checks `victim` stays absent. Folder is the only case that must
// fail.
const ReplaceCase kCases[] = {
    {"Nothing", [](const QString&, const QString&) {}, true},
    {"LongerOldFile", [](const QString& t, const QString&) { write(t, QByteArray(4096, 'x')); }, true},
    {"ReadOnlyFile",
        [](const QString& t, const QString&) {
            write(t, "old\r\n");
            ::chmod(QFile::encodeName(t).constData(), 0444);
        },
        true},
    {"SymbolicLinkToAnotherFile", [](const QString& t, const QString& v) { QFile::link(v, t); }, true},
    {"SymbolicLinkToAMissingFile",
        [](const QString& t, const QString& v) {
            QFile::remove(v);
            QFile::link(v, t);
        },
        true},
    {"HardLinkToAnotherFile",
        [](const QString& t, const QString& v) {
            // The target and `victim` share one file here, so writing in place would change
            // `victim`, and the target's link count would be 2.
            ASSERT_EQ(::link(QFile::encodeName(v).constData(), QFile::encodeName(t).constData()), 0);
        },
        true},
    {"Folder", [](const QString& t, const QString&) { QDir().mkpath(t + QStringLiteral("/inside")); }, false},
};

class ReplaceFileTable : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(ReplaceFileTable, ReplacesWhateverStandsAtTheName)
{
    const ReplaceCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("IpSt.txt"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    write(victim, "the victim's own text");
    c.plant(target, victim);
    // The snapshot is taken after planting, so planted entries count as expected; any temporary
    // file left by the write would show up as extra.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const bool victimThere = QFileInfo::exists(victim);

    QString error;
    // A failed write arrives as a SettingsError, and its text is kept to check that it names the
    // target.
    try {
        ReplaceFile(target, "192.0.2.7\r\n");
    } catch (const SettingsError& e) {
        error = e.text();
    }

    if (c.replaced) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const QFileInfo written(target);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(readAll(target), QByteArray("192.0.2.7\r\n"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        // Masking with 07777 compares only permission bits. 0644 holds even where the old file was
        // 0444.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_nlink, 1u) << "a new file, not one with another name";
    } else {
        EXPECT_TRUE(error.contains(target)) << error.toStdString();
    }
    // The other file is untouched, whatever pointed at it.
    EXPECT_EQ(QFileInfo::exists(victim), victimThere);
    // The content is compared only when `victim` existed; a dangling-link case expects it still
    // missing.
    if (victimThere)
        EXPECT_EQ(readAll(victim), QByteArray("the victim's own text"));
    // Nothing else is left in the folder.
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The target's name is expected afterwards even where nothing stood there before.
    QStringList expected = before;
    if (!expected.contains(QStringLiteral("IpSt.txt")))
        expected << QStringLiteral("IpSt.txt");
    // Both lists are sorted so only their contents are compared, not their order.
    expected.sort();
    after.sort();
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileTable, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
