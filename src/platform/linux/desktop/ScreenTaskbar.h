#pragma once
// The taskbar as the primary screen shows it: the strip at the bottom of the screen that its
// available geometry leaves out.
#include "platform/Taskbar.h"

class ScreenTaskbar : public Taskbar {
public:
    int Height() const override;
};
