/*
 * Builds a window holding a read-only, unwrapped memo that shows the version history from a fixed
 * table. HistoryText turns the table into text, and the constructor centres the window on the
 * primary screen and then puts that text into the memo, laid out right to left.
 */
#include "components/TFrmSMSHistory.h"
#include "components/RightToLeftText.h"
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// One version's entry in the history text.
struct VersionBlock {
    const char* heading;  // version and date, after the word for "version"
    const char* changes[2];  // one or two changes; the second may be null
    // Whether an empty line follows the block's row of asterisks; a block where it is false runs
    // straight into the next heading.
    bool blankAfter;
};

// Newest first.
const VersionBlock kBlocks[] = {
    {"5.22.0   98/02/08", {"بهبود پايداري ارتباط با وب سرويس", nullptr}, true},
    {"5.21.0   97/11/20", {"رفع اشکال تايم اوت سرور در ارسال گروهي", nullptr}, true},
    {"5.20.0   97/08/15", {"نمايش ميزان اعتبار به حروف", nullptr}, true},
    {"5.19.0   97/06/02", {"عدم ارسال به شماره هاي ليست سياه پس از گذشت 24 ساعت از اولين ارسال", nullptr}, true},
    {"5.18.0   97/03/10", {"بهبود کنترل وضعيت تحويل پيامها", nullptr}, true},
    {"5.17.0   96/12/05", {"ارسال به شماره هاي ليست سياه", nullptr}, true},
    {"5.16.0   96/09/18", {"اضافه شدن پراکسي به تنظيمات ارتباط", nullptr}, true},
    {"5.15.0   96/07/01", {"چاپ فيش بوفه", nullptr}, true},
    {"5.14.0   96/04/22", {"ثبت ميزان شارژ در بانک اطلاعاتي", nullptr}, true},
    {"5.13.0   96/01/28", {"استفاده از سرويس ارسال جديد", "تغيير در نحوه ارسال به شماره هاي ليست سياه"}, true},
    {"5.12.0   95/10/14", {"دريافت پيامهاي خط اختصاصي تا 100 پيام در هر بار", nullptr}, true},
    {"5.11.0   95/06/30", {"پخش پيام صوتي هنگام ارسال و دريافت", nullptr}, true},
    {"5.10.0   95/03/03", {"امکان بروز رساني نرم افزار", nullptr}, true},
    {"5.9 - 94/11/11", {"نمايش تعداد پيامهاي در صف ارسال", nullptr}, false},
    {"5.8 - 94/07/19", {"اجراي خودکار برنامه هنگام بالا آمدن ويندوز", nullptr}, true},
    {"5.7 - 94/02/06", {"تاييد پيامها پيش از ارسال", nullptr}, true},
    {"5.6", {"کنترل وضعيت تحويل پيامهاي ارسال شده", nullptr}, false},
    {"5.5 - 93/09/27", {"پيامهايي که در زمان تايم اوت سرور ارسال شده اند مجددا ارسال نمي شوند", nullptr}, true},
    {"5.4 - 93/06/10", {"پيامهايي که در زمان تايم اوت سرور ارسال شده اند مجددا ارسال نمي شوند", nullptr}, true},
};
}

// Each block yields its heading after the word for version, an empty line, its changes numbered
// from 1, a row of 38 asterisks, and an empty line when blankAfter is set. Example: a block with
// one change and blankAfter true gives five lines; the same block with two changes gives six.
QString TFrmSMSHistory::HistoryText()
{
    QStringList lines;
    for (const VersionBlock& b : kBlocks) {
        lines << QString::fromUtf8("نسخه") + QLatin1Char(' ') + QString::fromUtf8(b.heading);
        lines << QString();
        // Stops at the first null entry, so at most two changes are numbered.
        for (int i = 0; i < 2 && b.changes[i]; ++i)
            lines << QStringLiteral("%1. ").arg(i + 1) + QString::fromUtf8(b.changes[i]);
        lines << QString(38, QLatin1Char('*'));
        if (b.blankAfter)
            lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

TFrmSMSHistory::TFrmSMSHistory(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmSMSHistory"));
    setWindowTitle(QString::fromUtf8("تاريخچه تغييرات"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(394, 435);
    // Centred on the screen's full geometry rather than its available area; with no primary screen
    // the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    Memo1->setPalette(p);
    // Set on the document before the text goes in, so every paragraph of the history is laid out
    // right to left, whatever character it starts with.
    SetRightToLeftText(Memo1->document());
    Memo1->setPlainText(HistoryText());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}
