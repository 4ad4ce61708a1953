/*
 * Checks OpenHelpTopic against a FakeHelpViewer, which records in opened each URL it is asked to
 * open and reports failure when canOpen is false.
 */
#include "platform/HelpViewer.h"
#include "platform/fake/FakeHelpViewer.h"
#include "util/Errors.h"
#include <gtest/gtest.h>

namespace {
const QString kPage = QStringLiteral(TESSALY_SOURCE_DIR "/resources/Help/SMSServer_Quorvane.html");

TEST(OpenHelpTopic, OpensTheTopicPage)
{
    FakeHelpViewer viewer;
    OpenHelpTopic(viewer, kPage);
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(viewer.opened.first(), QUrl::fromLocalFile(kPage));
}

TEST(OpenHelpTopic, MissingPageRaisesWithoutOpening)
{
    FakeHelpViewer viewer;
    // A page that does not exist raises SettingsError before the viewer is asked anything.
    EXPECT_THROW(OpenHelpTopic(viewer, QStringLiteral("/nonexistent/Help/SMSServer_Quorvane.html")), SettingsError);
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST(OpenHelpTopic, ViewerThatCannotOpenRaises)
{
    FakeHelpViewer viewer;
    viewer.canOpen = false;
    EXPECT_THROW(OpenHelpTopic(viewer, kPage), SettingsError);
    // The viewer was still asked once, and its refusal comes back as SettingsError.
    EXPECT_EQ(viewer.opened.size(), 1);
}
}
