// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>

// The program's help window: shows the operator's manual, an HTML file at a
// fixed path, at its contents. The commands are the two the program gives.
class HelpViewer {
public:
    static constexpr int helpQuit = 2;
    static constexpr int helpContents = 3;

    explicit HelpViewer(QString helpFile);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // helpContents opens the manual at its contents; helpQuit closes the window.
    void helpCommand(int command, int data);

private:
    QString helpFile_;
    QPointer<QTextBrowser> window_;
};
