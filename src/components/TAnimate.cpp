/*
 * A label that shows a QMovie loaded by SetSource. Play, Stop and Playing act on that movie and do
 * nothing without one, and sizeHint follows the movie's frame size.
 */
#include "components/TAnimate.h"
#include "util/Log.h"
#include <QMovie>

TAnimate::TAnimate(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Animate"));
    setAlignment(Qt::AlignCenter);
    resize(kDesignSize);
}

void TAnimate::SetSource(const QString& path)
{
    // The old movie is stopped and detached from the label before it is deleted, and an empty or
    // unreadable path leaves no movie at all.
    Stop();
    setMovie(nullptr);
    delete m_movie;
    m_movie = nullptr;
    m_source = path;
    if (path.isEmpty())
        return;
    // The format is read from the content, so an animation file keeps whatever name it has.
    auto* movie = new QMovie(path, QByteArray(), this);
    if (!movie->isValid()) {
        Log::Warning(QStringLiteral("busy indicator: cannot play the animation %1").arg(path));
        delete movie;
        return;
    }
    m_movie = movie;
    // Showing the first frame leaves a still picture until Play is called.
    m_movie->jumpToFrame(0);
    setMovie(m_movie);
    resize(sizeHint());
}

bool TAnimate::Playable() const
{
    return m_movie != nullptr;
}

void TAnimate::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    setAutoFillBackground(!transparent);
    if (!transparent)
        setBackgroundRole(QPalette::Base);
}

void TAnimate::Play()
{
    // A running movie is not restarted, so OnStart fires once per start.
    if (!m_movie || m_movie->state() == QMovie::Running)
        return;
    m_movie->start();
    if (OnStart)
        OnStart();
}

void TAnimate::Stop()
{
    if (m_movie)
        m_movie->stop();
}

bool TAnimate::Playing() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

QSize TAnimate::sizeHint() const
{
    if (m_movie) {
        const QSize frame = m_movie->frameRect().size();
        if (frame.isValid() && !frame.isEmpty())
            return frame;
    }
    return kDesignSize;
}
