#pragma once

#include <QPointer>
#include <QString>

#include <QTextBrowser>

// The program's help window: shows the operator's manual, an HTML file at a
// fixed path, at its contents. The commands are the two the program gives.
class HelpViewer {
public:
    static constexpr int HelpQuit = 2;
    static constexpr int HelpContents = 3;

    explicit HelpViewer(QString helpFile);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // HelpContents opens the manual at its contents; HelpQuit closes the window.
    void HelpCommand(int command, int data);

    const QString& helpFile() const { return helpFile_; }
    QTextBrowser* window() const { return window_; }

    // The manual's fixed place: the source tree's copy when the program runs
    // from its build folder, else the installed copy.
    static QString FixedHelpFile(const QString& programDir);

private:
    QString helpFile_;
    QPointer<QTextBrowser> window_;
};
