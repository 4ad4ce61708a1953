// Test main: lists tests without a display (ctest discovery), runs them on Qt's offscreen platform.
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests returns before QApplication is created, so test discovery needs no display
    // platform.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    // The last argument 0 keeps a platform the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A runtime directory readable only by its owner is made under the temporary path when the
    // environment gives none.
    if (!getenv("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toUtf8() + "/tessaly-test-runtime";
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(
            QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
