#pragma once
// The real services on Linux for a program without a desktop (tessaly-service), with Qt Core
// only: those of LinuxServices.h, no sounds (nobody sits at a server to hear them), no help
// viewer (there is no desktop to show a page on) and no taskbar.
#include "platform/linux/LinuxServices.h"

class NoSound : public SoundOutput {
public:
    void PlaySync(const QString&) override { }
};

class NoHelpViewer : public HelpViewer {
public:
    bool Open(const QUrl&) override { return false; }
};

class NoTaskbar : public Taskbar {
public:
    int Height() const override { return 0; }
};

class HeadlessPlatform : public LinuxServices {
public:
    NoSound& sound() override { return m_sound; }
    NoHelpViewer& helpViewer() override { return m_helpViewer; }
    NoTaskbar& taskbar() override { return m_taskbar; }

private:
    NoSound m_sound;
    NoHelpViewer m_helpViewer;
    NoTaskbar m_taskbar;
};
