#pragma once
// The real services on Linux: XDG autostart entries, a lock file and local socket for the
// single instance, ALSA for sounds, the desktop's viewer for help pages, the own process's
// end, and the taskbar from the screen's geometry.
#include "platform/Platform.h"
#include "platform/linux/AlsaSoundOutput.h"
#include "platform/linux/DesktopHelpViewer.h"
#include "platform/linux/LocalSocketSingleInstance.h"
#include "platform/linux/OwnProcessEnd.h"
#include "platform/linux/ScreenTaskbar.h"
#include "platform/linux/XdgAutostart.h"

class LinuxPlatform : public Platform {
public:
    XdgAutostart& autostart() override { return m_autostart; }
    LocalSocketSingleInstance& singleInstance() override { return m_singleInstance; }
    AlsaSoundOutput& sound() override { return m_sound; }
    DesktopHelpViewer& helpViewer() override { return m_helpViewer; }
    OwnProcessEnd& processEnd() override { return m_processEnd; }
    ScreenTaskbar& taskbar() override { return m_taskbar; }

private:
    XdgAutostart m_autostart;
    LocalSocketSingleInstance m_singleInstance;
    AlsaSoundOutput m_sound;
    DesktopHelpViewer m_helpViewer;
    OwnProcessEnd m_processEnd;
    ScreenTaskbar m_taskbar;
};
