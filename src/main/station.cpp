#include "station.h"

#include "fonts.h"
#include "rigctl/mainWindowControl.h"
#include "rigctl/rigctlServer.h"
#include "shutdownSignals.h"

#include <QApplication>
#include <cstdio>
#include <memory>

StationWindows::StationWindows(StationState& station, RadioLink& link, HelpViewer& help)
    : Form1(station, link, help), Form2(station, Form1), Form3(station) {
    Form1.setDialogs(&Form2, &Form3);
}

int RunStation(int& argc, char** argv, StationState& station, PortBackend& port,
               const Options& options) {
    QApplication application(argc, argv);
    std::unique_ptr<RigctlServer> remote;
    if (options.rigctlPort) {
        remote = std::make_unique<RigctlServer>();
        QString why;
        if (!remote->listen(*options.rigctlPort, &why)) {
            std::fprintf(stderr, "zelvar: --rigctl-port: %s\n", qPrintable(why));
            return 2;
        }
        std::fprintf(stderr, "zelvar: rigctl server listening on %s\n",
                     qPrintable(remote->where()));
    }
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvar"));
    LoadStationFonts();
    QApplication::setFont(StationFont(QStringLiteral("MS Sans Serif"), 11));

    HelpViewer help(HelpViewer::FixedHelpFile(QCoreApplication::applicationDirPath()));
    RadioLink link(station, port);
    int status = 0;
    {
        StationWindows windows(station, link, help);
        MainWindowControl control(windows.Form1, station, link);
        if (remote) {
            remote->setRadio(&control);
        }
        ShutdownSignals shutdown([&windows] { windows.Form1.close(); });
        status = QApplication::exec();
        // The clients go before the windows they control.
        remote.reset();
    }
    // A run ended while PUSH TO TALK was held must not leave the radio on the air.
    ReleaseTransmitterAtExit(station, link);
    help.HelpCommand(HelpViewer::HelpQuit, 0);
    return status;
}
