#include "station.h"

#include "fonts.h"
#include "shutdownSignals.h"

#include <QApplication>

StationWindows::StationWindows(StationState& station, RadioLink& link, HelpViewer& help)
    : Form1(station, link, help), Form2(station, Form1), Form3(station) {
    Form1.setDialogs(&Form2, &Form3);
}

int RunStation(int& argc, char** argv, StationState& station, PortBackend& port) {
    QApplication application(argc, argv);
    LoadStationFonts();
    QApplication::setFont(StationFont(QStringLiteral("MS Sans Serif"), 11));

    HelpViewer help(HelpViewer::FixedHelpFile(QCoreApplication::applicationDirPath()));
    RadioLink link(station, port);
    int status = 0;
    {
        StationWindows windows(station, link, help);
        ShutdownSignals shutdown([&windows] { windows.Form1.close(); });
        status = QApplication::exec();
    }
    // A run ended while PUSH TO TALK was held must not leave the radio on the air.
    ReleaseTransmitterAtExit(station, link);
    help.HelpCommand(HelpViewer::HelpQuit, 0);
    return status;
}
