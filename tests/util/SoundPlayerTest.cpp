/*
 * Tests the static interface of SoundPlayer: ReadPcmWav on the program's wave files, and PlaySync,
 * which records each requested path in played() whether sound is silenced or not. played() and the
 * silent switch are shared static state. The fixture therefore clears the list before each test
 * and restores sound and an empty list after it.
 */
#include "platform/SoundPlayer.h"
#include <gtest/gtest.h>

namespace {
const QString kMedia = QStringLiteral(TESSALY_SOURCE_DIR "/resources/pMedia/");

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { SoundPlayer::played().clear(); }
    void TearDown() override
    {
        SoundPlayer::setSilent(false);
        SoundPlayer::played().clear();
    }
};

TEST_F(SoundPlayerTest, ReadsThePcmWaveFilesOfTheProgram)
{
    for (const char* name : {"RecSMS.wav", "SendSMSOK.wav", "SendSMSFail.wav"}) {
        SoundPlayer::WavData wav;
        ASSERT_TRUE(SoundPlayer::ReadPcmWav(kMedia + QLatin1String(name), &wav)) << name;
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 22050);
        EXPECT_EQ(wav.bitsPerSample, 16);
        EXPECT_GT(wav.samples.size(), 0);
        EXPECT_EQ(wav.samples.size() % 2, 0);
    }
}

TEST_F(SoundPlayerTest, RefusesWhatIsNoPcmWave)
{
    EXPECT_FALSE(SoundPlayer::ReadPcmWav(QStringLiteral(TESSALY_SOURCE_DIR "/resources/Internet.avi"), nullptr));
    EXPECT_FALSE(SoundPlayer::ReadPcmWav(QStringLiteral("/nonexistent.wav"), nullptr));
}

TEST_F(SoundPlayerTest, SilentPlayRecordsEveryRequest)
{
    SoundPlayer::setSilent(true);
    SoundPlayer::PlaySync(kMedia + QStringLiteral("SendSMSOK.wav"));
    SoundPlayer::PlaySync(kMedia + QStringLiteral("RecSMS.wav"));
    // Both requests are recorded in the order they were made, although nothing was heard.
    EXPECT_EQ(SoundPlayer::played(), (QStringList{kMedia + QStringLiteral("SendSMSOK.wav"), kMedia + QStringLiteral("RecSMS.wav")}));
}

TEST_F(SoundPlayerTest, MissingFileFallsBackWithoutError)
{
    SoundPlayer::setSilent(false);
    EXPECT_NO_THROW(SoundPlayer::PlaySync(QStringLiteral("/nonexistent/pMedia/RecSMS.wav")));
    // A missing file still counts as one request in played().
    EXPECT_EQ(SoundPlayer::played().size(), 1);
}
}
