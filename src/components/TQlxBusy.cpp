#include "components/TQlxBusy.h"
#include "components/OperatorEcho.h"
#include "util/Environment.h"
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const int kMargin = 6;
}

TQlxBusy::TQlxBusy(QObject* parent)
    : QObject(parent),
      DlgColor(QApplication::palette().color(QPalette::Button)),
      MessageFont(QStringLiteral("Tahoma"), 8)
{
}

TQlxBusy::~TQlxBusy()
{
    Hide();
}

QWidget* TQlxBusy::build()
{
    auto* dlg =
        new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg->setObjectName(QStringLiteral("TQlxsfBusy"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setLayoutDirection(Qt::RightToLeft);
    dlg->setWindowTitle(Caption);
    dlg->setAutoFillBackground(true);
    QPalette pal = dlg->palette();
    pal.setColor(QPalette::Window, DlgColor);
    dlg->setPalette(pal);

    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);

    // The animation, when its file can be read.
    if (!AVIFileName.isEmpty()) {
        auto* movie = new QMovie(AVIFileName, QByteArray(), dlg);
        if (movie->isValid()) {
            auto* animate = new QLabel(dlg);
            animate->setObjectName(QStringLiteral("Animate"));
            animate->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            animate->setMovie(movie);
            layout->addWidget(animate, 0, Qt::AlignHCenter);
            movie->start();
        } else {
            delete movie;
        }
    }
    const QString messages[2] = {Message1, Message2};
    for (int i = 0; i < 2; ++i) {
        if (messages[i].isEmpty())
            continue;
        auto* label = new QLabel(messages[i], dlg);
        label->setObjectName(QStringLiteral("lblMessage%1").arg(i + 1));
        label->setFont(MessageFont);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        layout->addWidget(label);
    }
    layout->addStretch(1);

    if (DlgWidth > 0 && DlgHeight > 0)
        dlg->setFixedSize(DlgWidth, DlgHeight);
    else
        dlg->adjustSize();
    place(dlg);
    return dlg;
}

void TQlxBusy::place(QWidget* dlg) const
{
    const bool custom = DlgPosition == appCustom || (DlgPosition == appScreenCenter && (DlgLeft != 0 || DlgTop != 0));
    if (custom) {
        dlg->move(DlgLeft, DlgTop);
        return;
    }
    QRect over;
    if (DlgPosition == appActiveFormCenter && QApplication::activeWindow())
        over = QApplication::activeWindow()->frameGeometry();
    else if (DlgPosition != appScreenCenter && QApplication::activeWindow())
        over = QApplication::activeWindow()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->geometry();
    dlg->move(over.left() + (over.width() - dlg->width()) / 2, over.top() + (over.height() - dlg->height()) / 2);
}

void TQlxBusy::Show()
{
    if (!m_dialog)
        m_dialog = build();
    if (!m_dialog->isVisible() || !m_shownAt.isValid())
        m_shownAt.start();
    m_dialog->show();
    if (!DisplaylessRun())
        m_dialog->raise();
    QCoreApplication::processEvents();
}

void TQlxBusy::Hide()
{
    if (!m_dialog)
        return;
    QWidget* dlg = m_dialog;
    m_dialog = nullptr;
    const qint64 remaining = m_shownAt.isValid() ? MinDuration - m_shownAt.elapsed() : 0;
    if (remaining <= 0) {
        dlg->close();
        return;
    }
    // The close waits in the event loop, which keeps running meanwhile.
    QTimer::singleShot(std::chrono::milliseconds(remaining), Qt::PreciseTimer, dlg, [dlg] { dlg->close(); });
}
