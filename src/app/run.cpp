// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run.h"

#include "app/mainWindowControl.h"
#include "app/programFiles.h"
#include "app/rigctlServerLoader.h"
#include "app/shutdownSignals.h"
#include "app/startFailure.h"
#include "widgets/accessibility.h"
#include "widgets/errorBox.h"
#include "widgets/firstFrame.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <memory>

namespace {

// The icon of every window, for the task bar and the window list: the PNGs
// compiled in, so that it shows without an icon theme or Qt's SVG module.
QIcon windowIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/windowIcon"));
    for (const QString& name : sizes.entryList(QDir::Files)) {
        icon.addFile(sizes.filePath(name));
    }
    return icon;
}

} // namespace

StationWindows::StationWindows(StationState& station, RadioLink& link, HelpViewer& help)
    : mainWindow(station, link, help), station_(station) {
    mainWindow.setDialogMaker([this] { buildDialogs(); });
    afterFirstFrame(mainWindow, [this] { buildDialogs(); });
}

BandDialog& StationWindows::bandDialog() {
    buildDialogs();
    return *bandDialog_;
}

ChannelDialog& StationWindows::channelDialog() {
    buildDialogs();
    return *channelDialog_;
}

void StationWindows::buildDialogs() {
    if (bandDialog_ != nullptr) {
        return;
    }
    bandDialog_ = std::make_unique<BandDialog>(station_, mainWindow.tuningSlider());
    channelDialog_ = std::make_unique<ChannelDialog>(station_);
    mainWindow.setDialogs(bandDialog_.get(), channelDialog_.get());
}

int runStation(int& argc, char** argv, StationState& station, Port& port, const Options& options) {
    QApplication application(argc, argv);
    std::unique_ptr<RemoteServer> remote;
    if (options.rigctlPort) {
        QString why;
        remote = loadRigctlServer(fixedRigctlModule(QCoreApplication::applicationDirPath()), &why);
        if (remote == nullptr || !remote->listen(*options.rigctlPort, &why)) {
            std::fprintf(stderr, "zelvar: --rigctl-port: %s\n", qPrintable(why));
            showStartFailure(argc, argv, QStringLiteral("--rigctl-port: %1").arg(why));
            return 2;
        }
        std::fprintf(stderr, "zelvar: rigctl server listening on %s\n",
                     qPrintable(remote->where()));
    }
    // Lets the desktop match the windows to the menu entry and its icon: the
    // desktop entry's name without ".desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVAR_APP_ID));
    installAccessibility();
    loadWindowFonts();
    QApplication::setFont(windowFont(sansSerifFace, 11));

    HelpViewer help(fixedHelpFile(QCoreApplication::applicationDirPath()));
    RadioLink link(station, port);
    if (remote) {
        // A lost port has been said once; the commands it refuses are
        // answered as I/O errors, each without a box of its own.
        remote->setErrorHandler([&link](const QString& text) {
            if (!link.portHasFailed()) {
                showErrorBox(text);
            }
        });
    }
    int status = 0;
    {
        StationWindows windows(station, link, help);
        // Reading the icon's PNGs (and looking up Qt's image plugins to do
        // it) would hold up the first frame by milliseconds; window managers
        // and task bars take an icon set a moment later as well.
        afterFirstFrame(windows.mainWindow, [] { QApplication::setWindowIcon(windowIcon()); });
        MainWindowControl control(windows.mainWindow, station, link, options.txTimeoutSeconds);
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
