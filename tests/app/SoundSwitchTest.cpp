// The sound switch of the window: a pass whose results call for sounds plays none while the
// switch is off.
#include "DispatchWindow.h"
#include <gtest/gtest.h>

using namespace Dispatch;

TEST(ResultHandling, SoundsOnlyWithTheSoundSwitch)
{
    const QString P = QStringLiteral("09121111111");
    Gateway g(Answers({{P, "Quota Full"}}));
    AddLine(g);
    AddDue(g, P);
    AddDue(g, QStringLiteral("09122222222"));
    Ready(g);
    g.form->cbSound->setChecked(false);
    g.form->SendPendingMessages();
    EXPECT_EQ(SentCalls(g).size(), 2);
    EXPECT_TRUE(g.platform.sound().played.isEmpty());
}
