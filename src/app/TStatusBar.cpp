#include "app/TStatusBar.h"
#include "components/OperatorEcho.h"
#include <QHBoxLayout>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    }
    m_panels[0]->setMinimumWidth(0);
    m_panels[0]->hide();
    m_panels[1]->setMinimumWidth(100);
    for (QLabel* panel : m_panels)
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Right to left, panel 1 stands at the right and panel 0 beside it.
    layout->addWidget(m_panels[1], 1);
    layout->addWidget(m_panels[0], 1);
    // 19 pixels, or what the font's line needs with the panel's frame: a Persian font's
    // ascent and descent are taller than Latin ones, and a clipped text is no text.
    setFixedHeight(qMax(19, fontMetrics().height() + 6));
}

void TStatusBar::SetPanelText(int panel, const QString& text)
{
    m_panels[panel]->setText(text);
    if (panel == 0) {
        m_panels[0]->setToolTip(text);
        m_panels[0]->setVisible(!text.isEmpty());
    }
    if (!text.isEmpty())
        EchoOperatorText(QStringLiteral("status"), text);
}

QString TStatusBar::PanelText(int panel) const
{
    return m_panels[panel]->text();
}
