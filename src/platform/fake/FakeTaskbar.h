#pragma once
// A taskbar of the height the test sets; none (0) at first.
#include "platform/Taskbar.h"

class FakeTaskbar : public Taskbar {
public:
    int Height() const override { return height; }
    int height = 0;
};
