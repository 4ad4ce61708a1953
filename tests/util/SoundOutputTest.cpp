/*
 * Tests AlsaSoundOutput. ReadPcmWav parses the program's wave files, and Play returns an Outcome
 * that tells whether the sound was silenced, played or replaced by a beep. TESSALY_SILENT=1 or a
 * pending stop request gives Silent, even for a missing file. With sound on, a file that cannot be
 * read as a PCM wave gives Beeped instead of an error.
 */
#include "UtilTestSupport.h"
#include "platform/linux/desktop/AlsaSoundOutput.h"
#include "util/StopRequest.h"
#include <gtest/gtest.h>

namespace {
const QString kMedia = QStringLiteral(TESSALY_SOURCE_DIR "/resources/pMedia/");
using Outcome = AlsaSoundOutput::Outcome;

TEST(AlsaSoundOutput, ReadsThePcmWaveFilesOfTheProgram)
{
    for (const char* name : {"RecSMS.wav", "SendSMSOK.wav", "SendSMSFail.wav"}) {
        AlsaSoundOutput::WavData wav;
        ASSERT_TRUE(AlsaSoundOutput::ReadPcmWav(kMedia + QLatin1String(name), &wav)) << name;
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 22050);
        EXPECT_EQ(wav.bitsPerSample, 16);
        EXPECT_GT(wav.samples.size(), 0);
        // Each 16-bit sample takes two bytes, so the byte count must be even.
        EXPECT_EQ(wav.samples.size() % 2, 0);
    }
}

TEST(AlsaSoundOutput, RefusesWhatIsNoPcmWave)
{
    // A file that is not a PCM wave and a path that does not exist both return false; no output
    // struct is given.
    EXPECT_FALSE(AlsaSoundOutput::ReadPcmWav(QStringLiteral(TESSALY_SOURCE_DIR "/resources/Internet.avi"), nullptr));
    EXPECT_FALSE(AlsaSoundOutput::ReadPcmWav(QStringLiteral("/nonexistent.wav"), nullptr));
}

TEST(AlsaSoundOutput, SilentSwitchPlaysNothing)
{
    EnvGuard silent("TESSALY_SILENT", "1");
    AlsaSoundOutput sound;
    EXPECT_EQ(sound.Play(kMedia + QStringLiteral("SendSMSOK.wav")), Outcome::Silent);
    EXPECT_EQ(sound.Play(QStringLiteral("/nonexistent/pMedia/RecSMS.wav")), Outcome::Silent);
}

TEST(AlsaSoundOutput, WhatCannotBePlayedFallsBackToTheBeepWithoutError)
{
    EnvGuard loud("TESSALY_SILENT", "0");
    AlsaSoundOutput sound;
    for (const QString& path : {QStringLiteral("/nonexistent/pMedia/RecSMS.wav"),
             QStringLiteral(TESSALY_SOURCE_DIR "/resources/Internet.avi")}) {
        EXPECT_EQ(sound.Play(path), Outcome::Beeped) << path.toStdString();
        EXPECT_NO_THROW(sound.PlaySync(path));
    }
}
}

namespace {
// Once the program is stopping, no sound (nor the beep that stands in for one) holds it up.
TEST(AlsaSoundOutput, NothingPlaysOnceTheStopIsRequested)
{
    EnvGuard loud("TESSALY_SILENT", "0");
    // The stop request is process-wide state. It is withdrawn before the checks run, so later
    // tests start without it.
    RequestStop();
    AlsaSoundOutput sound;
    const Outcome played = sound.Play(kMedia + QStringLiteral("SendSMSOK.wav"));
    const Outcome missing = sound.Play(QStringLiteral("/nonexistent/pMedia/RecSMS.wav"));
    WithdrawStopRequest();
    EXPECT_EQ(played, Outcome::Silent);
    EXPECT_EQ(missing, Outcome::Silent);
}
}
