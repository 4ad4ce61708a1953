// The fuzzing corpus and every case the fuzzers found (fuzz/corpus, fuzz/crashes) replayed
// through the readers in the normal build: none may crash (and under scripts/test --sanitize,
// none may leak or trip a sanitizer).
#include "FuzzTargets.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

void PrintTo(const Target& t, std::ostream* os)
{
    *os << t.name;
}

const Target kTargets[] = {
    {"soap-answer", FuzzSoapAnswer},
    {"sim-request", FuzzSimRequest},
    {"ini-text", FuzzIniText},
};

class CorpusReplay : public ::testing::TestWithParam<Target> { };

TEST_P(CorpusReplay, EveryKeptInputIsReadWithoutFault)
{
    int replayed = 0;
    for (const char* kind : {"corpus", "crashes"}) {
        const QDir dir(QStringLiteral(TESSALY_SOURCE_DIR "/fuzz/%1/%2").arg(QLatin1String(kind), GetParam().name));
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray data = f.readAll();
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no corpus for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kTargets), [](const auto& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});
}
