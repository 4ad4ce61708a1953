// The element tree read from a document: every element in document order under its parent, with
// its namespace, its character data (split by comments and CDATA sections or not), its
// attributes and xsi:nil, however many siblings come before and after it at every level.
#include "common/SoapTreeText.h"
#include "provider/soap/SoapCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlTree, EveryElementInPlaceWithItsTextAttributesAndNil)
{
    const QString nils[] = {"true", "1", "false", "0"};
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<r:Root xmlns:r=\"urn:root\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" id=\"7\">";
    QStringList expected;
    QString rootText;
    QStringList groups;
    for (int g = 0; g < 40; ++g) {
        xml += QString("<Group xmlns=\"urn:g\" n=\"%1\">head %1<!-- a comment --> tail").arg(g);
        groups.append(QString("1 Group {urn:g} 'head %1 tail' nil=false [n=%1]").arg(g));
        for (int k = 0; k < g % 6; ++k) {
            const QString nil = nils[k % 4];
            xml += QString("<Item i:nil=\"%1\">v%2<![CDATA[<&%2>]]>%3</Item>").arg(nil).arg(k).arg(QChar(0x06F1 + k));
            groups.append(QString("2 Item {urn:g} 'v%1<&%1>%2' nil=%3 [nil=%4]")
                              .arg(k)
                              .arg(QChar(0x06F1 + k))
                              .arg(nil == "true" || nil == "1" ? "true" : "false", nil));
            if (k == 2) {
                xml += "<Deep><Deeper><Deepest>d</Deepest></Deeper><Empty/></Deep>";
                groups.append("2 Deep {urn:g} '' nil=false []");
                groups.append("3 Deeper {urn:g} '' nil=false []");
                groups.append("4 Deepest {urn:g} 'd' nil=false []");
                groups.append("3 Empty {urn:g} '' nil=false []");
            }
        }
        xml += "</Group>\n";
        rootText += "\n";
    }
    xml += "<Last xmlns=\"\">end</Last></r:Root>";
    expected.append(QString("0 Root {urn:root} '%1' nil=false [id=7]").arg(rootText));
    expected.append(groups);
    expected.append("1 Last {} 'end' nil=false []");

    EXPECT_EQ(SoapTreeText(ReadXmlTree(xml.toUtf8())), expected.join('\n').toStdString());
}

}  // namespace
