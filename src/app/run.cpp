#include "app/run.h"

#include "app/helpFile.h"
#include "app/mainWindowControl.h"
#include "app/shutdownSignals.h"
#include "remote/rigctlServer.h"
#include "widgets/accessibility.h"
#include "widgets/errorBox.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <cstdio>
#include <memory>

StationWindows::StationWindows(StationState& station, RadioLink& link, HelpViewer& help)
    : mainWindow(station, link, help), bandDialog(station, mainWindow.tuningSlider()),
      channelDialog(station) {
    mainWindow.setDialogs(&bandDialog, &channelDialog);
}

int runStation(int& argc, char** argv, StationState& station, Port& port, const Options& options) {
    QApplication application(argc, argv);
    std::unique_ptr<RigctlServer> remote;
    if (options.rigctlPort) {
        remote = std::make_unique<RigctlServer>();
        QString why;
        if (!remote->listen(*options.rigctlPort, &why)) {
            std::fprintf(stderr, "zelvar: --rigctl-port: %s\n", qPrintable(why));
            return 2;
        }
        remote->setErrorHandler(showErrorBox);
        std::fprintf(stderr, "zelvar: rigctl server listening on %s\n",
                     qPrintable(remote->where()));
    }
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvar"));
    installAccessibility();
    loadWindowFonts();
    QApplication::setFont(windowFont(sansSerifFace, 11));

    HelpViewer help(fixedHelpFile(QCoreApplication::applicationDirPath()));
    RadioLink link(station, port);
    int status = 0;
    {
        StationWindows windows(station, link, help);
        MainWindowControl control(windows.mainWindow, station, link);
        if (remote) {
            remote->setRadio(&control);
        }
        // A signal ends the run whatever box or dialog is up and waiting for
        // the operator: the transmitter goes off at once, then every event
        // loop, the boxes' too, is left.
        ShutdownSignals shutdown([&windows, &link] {
            link.releaseTransmitterIfKeyed();
            windows.mainWindow.close();
            QCoreApplication::exit(0);
        });
        status = QApplication::exec();
        // The clients go before the windows they control.
        remote.reset();
    }
    // A run ended while PUSH TO TALK was held must not leave the radio on the air.
    link.releaseTransmitterIfKeyed();
    help.helpCommand(HelpViewer::helpQuit, 0);
    return status;
}
