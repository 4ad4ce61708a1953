#pragma once
// The desktop's taskbar, which the main window sits just above.

class Taskbar {
public:
    virtual ~Taskbar() = default;
    // Height in pixels of a taskbar at the bottom of the primary screen; 0 without one.
    virtual int Height() const = 0;
};
