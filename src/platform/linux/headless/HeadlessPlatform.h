#pragma once
// The real services on Linux for a program without a desktop (tessaly-service), with Qt Core
// only: those of LinuxServices.h, no help viewer (there is no desktop to show a page on) and
// no taskbar.
#include "platform/linux/LinuxServices.h"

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
    NoHelpViewer& helpViewer() override { return m_helpViewer; }
    NoTaskbar& taskbar() override { return m_taskbar; }

private:
    NoHelpViewer m_helpViewer;
    NoTaskbar m_taskbar;
};
