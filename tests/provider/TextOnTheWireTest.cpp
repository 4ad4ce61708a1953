// A message text reaches the provider's XML reader as it was queued: line ends included, and
// what XML 1.0 cannot carry at all left out (and told by XmlCannotCarry).
#include "provider/soap/SoapCodec.h"

#include <gtest/gtest.h>

TEST(TextOnTheWire, ReadBackAsQueued)
{
    struct Case {
        const char* name;
        QString queued;
        QString arrives;
        bool cannotCarry;
    };
    // A high surrogate with no low surrogate after it is not a character, so UTF-8 and XML cannot
    // carry it.
    const QChar lone = QChar(0xD800);
    const std::vector<Case> cases = {
        {"CR LF", QStringLiteral("سلام\r\nخداحافظ"), QStringLiteral("سلام\r\nخداحافظ"), false},
        {"lone CR", QStringLiteral("a\rb\r"), QStringLiteral("a\rb\r"), false},
        {"tab and LF", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc"), false},
        {"markup", QStringLiteral("<b>&amp;</b> \"x\""), QStringLiteral("<b>&amp;</b> \"x\""), false},
        {"outside the basic plane", QString::fromUtf8("ok \xF0\x9F\x98\x80"), QString::fromUtf8("ok \xF0\x9F\x98\x80"),
            false},
        {"NUL", QString::fromUtf16(u"a\u0000b", 3), QStringLiteral("ab"), true},
        {"C0 controls", QString::fromUtf16(u"x\u0001\u0008\u000B\u000C\u001Fy"), QStringLiteral("xy"), true},
        {"non-characters", QString::fromUtf16(u"x\uFFFE\uFFFFy"), QStringLiteral("xy"), true},
        {"lone surrogate", QStringLiteral("x") + lone + QStringLiteral("y"), QStringLiteral("xy"), true},
    };
    // Each text is written into an envelope and read back. Characters that XML 1.0 cannot carry
    // arrive removed, and XmlCannotCarry is true exactly for the cases that lose some.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoapNode body(QStringLiteral("SendMessage"));
        body.AddText(QStringLiteral("Message"), c.queued);
        const QByteArray wire = WriteSoapEnvelope(body, QStringLiteral("http://sms.example.test/ws/"));
        const SoapNode read = ReadSoapEnvelope(wire);
        // On a mismatch the envelope as sent is printed, so it shows whether the writer or the
        // reader changed the text.
        EXPECT_EQ(read.ChildText(QStringLiteral("Message")), c.arrives) << wire.toStdString();
        EXPECT_EQ(XmlCannotCarry(c.queued), c.cannotCarry);
    }
}
