#pragma once
#include <QWidget>

// A gradient progress bar (red to yellow on a cream background) showing the percentage.
class TGradProgress : public QWidget {
    Q_OBJECT
public:
    explicit TGradProgress(QWidget* parent = nullptr);
    int MaxValue() const { return m_max; }
    void SetMaxValue(int v);
    int Position() const { return m_pos; }
    void SetPosition(int v);
    int Percent() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_max = 100;
    int m_pos = 0;
};
