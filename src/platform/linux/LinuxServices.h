#pragma once
// The real services on Linux that need no desktop: XDG autostart entries, a lock file and
// local socket for the single instance, and the own process's end. The window's platform
// (desktop/LinuxPlatform.h) adds sounds through ALSA, the desktop's help viewer and taskbar;
// the service's (headless/HeadlessPlatform.h) has none of them.
#include "platform/Platform.h"
#include "platform/linux/LocalSocketSingleInstance.h"
#include "platform/linux/OwnProcessEnd.h"
#include "platform/linux/XdgAutostart.h"

class LinuxServices : public Platform {
public:
    XdgAutostart& autostart() override { return m_autostart; }
    LocalSocketSingleInstance& singleInstance() override { return m_singleInstance; }
    OwnProcessEnd& processEnd() override { return m_processEnd; }

private:
    XdgAutostart m_autostart;
    LocalSocketSingleInstance m_singleInstance;
    OwnProcessEnd m_processEnd;
};
