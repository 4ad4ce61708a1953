#pragma once
// The animation control of the busy dialog: plays an animation in the program's animation
// format (docs/animation-format.md) from a file or a resource path. Without a playable
// animation it stays still and keeps its own size (272 x 60); with one, it takes the
// animation's frame size.
#include <QLabel>
#include <functional>

class QMovie;

class TAnimate : public QLabel {
    Q_OBJECT
public:
    explicit TAnimate(QWidget* parent = nullptr);

    // The file or resource path to play; empty for none. A source that cannot be read leaves
    // the control still (and is logged).
    void SetSource(const QString& path);
    const QString& Source() const { return m_source; }
    bool Playable() const;
    // Drawn over the parent's background (true) or on a background of its own (false).
    void SetTransparent(bool transparent);
    bool Transparent() const { return m_transparent; }
    // Called when the animation starts playing.
    std::function<void()> OnStart;

    void Play();
    void Stop();
    bool Playing() const;
    QSize sizeHint() const override;

    static constexpr QSize kDesignSize {272, 60};

private:
    QString m_source;
    QMovie* m_movie = nullptr;
    bool m_transparent = true;
};
