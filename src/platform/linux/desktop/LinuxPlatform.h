#pragma once
// The real services on Linux for the window program: those that need no desktop
// (LinuxServices.h), sounds through ALSA, the desktop's viewer for help pages, and the taskbar
// from the screen's geometry. Needs Qt Gui.
#include "platform/linux/LinuxServices.h"
#include "platform/linux/desktop/AlsaSoundOutput.h"
#include "platform/linux/desktop/DesktopHelpViewer.h"
#include "platform/linux/desktop/ScreenTaskbar.h"

class LinuxPlatform : public LinuxServices {
public:
    AlsaSoundOutput& sound() override { return m_sound; }
    DesktopHelpViewer& helpViewer() override { return m_helpViewer; }
    ScreenTaskbar& taskbar() override { return m_taskbar; }

private:
    AlsaSoundOutput m_sound;
    DesktopHelpViewer m_helpViewer;
    ScreenTaskbar m_taskbar;
};
