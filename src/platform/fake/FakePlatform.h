#pragma once
// Fakes of every service for tests: they record what the program asked for and let the test
// set what the system would answer. Nothing reaches the desktop, the sound device or the
// user's autostart entries, and the process never ends.
#include "platform/Platform.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeHelpViewer.h"
#include "platform/fake/FakeProcessEnd.h"
#include "platform/fake/FakeSingleInstance.h"
#include "platform/fake/FakeSoundOutput.h"
#include "platform/fake/FakeSystemTray.h"
#include "platform/fake/FakeTaskbar.h"

class FakePlatform : public Platform {
public:
    FakeAutostart& autostart() override { return m_autostart; }
    FakeSingleInstance& singleInstance() override { return m_singleInstance; }
    FakeSoundOutput& sound() override { return m_sound; }
    FakeHelpViewer& helpViewer() override { return m_helpViewer; }
    FakeProcessEnd& processEnd() override { return m_processEnd; }
    FakeTaskbar& taskbar() override { return m_taskbar; }
    FakeSystemTray* systemTray() override { return &m_tray; }
    FakeSystemTray& tray() { return m_tray; }

private:
    FakeAutostart m_autostart;
    FakeSingleInstance m_singleInstance;
    FakeSoundOutput m_sound;
    FakeHelpViewer m_helpViewer;
    FakeProcessEnd m_processEnd;
    FakeTaskbar m_taskbar;
    FakeSystemTray m_tray;
};
