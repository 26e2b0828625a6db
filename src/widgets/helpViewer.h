// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>

// The program's help window: shows the operator's manual, an HTML file at a
// fixed path, at its contents.
class HelpViewer {
public:
    explicit HelpViewer(QString helpFile);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Opens the manual at its contents (HELP), or brings it up again.
    void openContents();
    // Closes the help window, as the run ends.
    void close();

private:
    QString helpFile_;
    QPointer<QTextBrowser> window_;
};
