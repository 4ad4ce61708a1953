#pragma once
// The operating system's services that the program uses, one small interface each, gathered
// in one object. The program creates it once at its start and hands it to the window; the
// window's tests hand it a recording fake instead.
#include "platform/Autostart.h"
#include "platform/HelpViewer.h"
#include "platform/ProcessEnd.h"
#include "platform/SingleInstance.h"
#include "platform/SoundOutput.h"
#include "platform/SystemTray.h"
#include "platform/Taskbar.h"
#include <memory>

class Platform {
public:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform() = default;

    virtual Autostart& autostart() = 0;
    virtual SingleInstance& singleInstance() = 0;
    virtual SoundOutput& sound() = 0;
    virtual HelpViewer& helpViewer() = 0;
    virtual ProcessEnd& processEnd() = 0;
    virtual Taskbar& taskbar() = 0;
    // The notification area, when the platform has one of its own to give; nullptr: the
    // window uses the toolkit's.
    virtual SystemTray* systemTray() { return nullptr; }
};

// The platform of the implementation library that the program links: the real services
// (tessaly_platform_linux) or the recording fakes (tessaly_platform_fake).
std::unique_ptr<Platform> CreatePlatform();
