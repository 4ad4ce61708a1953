#pragma once
// The progress of a pass as the operator sees it (the progress bar): kept here and told to
// the operator, never read back from the view.
#include "gateway/Operator.h"

class ProgressShown {
public:
    explicit ProgressShown(Operator& op) : m_op(op) { }
    void SetMax(int max) { m_op.SetProgressMax(max); }
    void Set(int position)
    {
        m_position = position;
        m_op.SetProgress(position);
    }
    void Step() { Set(m_position + 1); }

private:
    Operator& m_op;
    int m_position = 0;
};
