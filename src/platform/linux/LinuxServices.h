#pragma once
// The real services on Linux that need no desktop: XDG autostart entries, a lock file and
// local socket for the single instance, ALSA for sounds, and the own process's end. The
// window's platform (desktop/LinuxPlatform.h) adds the desktop's help viewer and taskbar;
// the service's (headless/HeadlessPlatform.h) has neither.
#include "platform/Platform.h"
#include "platform/linux/AlsaSoundOutput.h"
#include "platform/linux/LocalSocketSingleInstance.h"
#include "platform/linux/OwnProcessEnd.h"
#include "platform/linux/XdgAutostart.h"

class LinuxServices : public Platform {
public:
    XdgAutostart& autostart() override { return m_autostart; }
    LocalSocketSingleInstance& singleInstance() override { return m_singleInstance; }
    AlsaSoundOutput& sound() override { return m_sound; }
    OwnProcessEnd& processEnd() override { return m_processEnd; }

private:
    XdgAutostart m_autostart;
    LocalSocketSingleInstance m_singleInstance;
    AlsaSoundOutput m_sound;
    OwnProcessEnd m_processEnd;
};
