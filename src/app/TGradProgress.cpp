/*
 * A fixed-height progress bar painted by hand. The setters store the maximum and the position and
 * schedule a repaint. paintEvent draws a cream background, then a red-to-yellow fill in proportion
 * to Percent(), and finally the percentage as centred text.
 */
#include "app/TGradProgress.h"
#include <QLinearGradient>
#include <QPainter>

TGradProgress::TGradProgress(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(16);
}

void TGradProgress::SetMaxValue(int v)
{
    m_max = v;
    update();
}

void TGradProgress::SetPosition(int v)
{
    m_pos = v;
    update();
}

int TGradProgress::Percent() const
{
    if (m_max <= 0)
        return 0;
    // The product is taken in 64 bits so that position * 100 cannot overflow an int. For example,
    // position 30 with maximum 120 gives 25; negative results clamp to 0 and results past the
    // maximum clamp to 100.
    const qint64 p = qint64(m_pos) * 100 / m_max;
    return int(std::clamp<qint64>(p, 0, 100));
}

void TGradProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, QColor(0xFF, 0xF8, 0xDC));
    // r is one pixel narrower than the widget. For example, a 200-pixel widget at 25% gives r
    // width 199 and a fill of 49 pixels.
    const int w = r.width() * Percent() / 100;
    if (w > 0) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, Qt::red);
        g.setColorAt(1, Qt::yellow);
        // The bar grows from the right in a right-to-left window.
        const QRect bar = layoutDirection() == Qt::RightToLeft ? QRect(r.right() - w + 1, r.top(), w, r.height())
                                                               : QRect(r.left(), r.top(), w, r.height());
        p.fillRect(bar, g);
    }
    p.setPen(Qt::gray);
    p.drawRect(r);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("%1%").arg(Percent()));
}
