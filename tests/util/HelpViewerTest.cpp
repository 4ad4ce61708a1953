#include "platform/HelpViewer.h"
#include "util/Errors.h"
#include <gtest/gtest.h>

namespace {
const QString kPage = QStringLiteral(TESSALY_SOURCE_DIR "/resources/Help/SMSServer_Quorvane.html");

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HelpViewer::setOpener([this](const QUrl& url) {
            requests << url;
            return answer;
        });
    }
    void TearDown() override { HelpViewer::resetOpener(); }
    QList<QUrl> requests;
    bool answer = true;
};

TEST_F(HelpViewerTest, OpensTheTopicPage)
{
    OpenHelpTopic(kPage);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first(), QUrl::fromLocalFile(kPage));
}

TEST_F(HelpViewerTest, MissingPageRaisesWithoutOpening)
{
    EXPECT_THROW(OpenHelpTopic(QStringLiteral("/nonexistent/Help/SMSServer_Quorvane.html")), SettingsError);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(HelpViewerTest, ViewerThatCannotOpenRaises)
{
    answer = false;
    EXPECT_THROW(OpenHelpTopic(kPage), SettingsError);
    EXPECT_EQ(requests.size(), 1);
}
}
