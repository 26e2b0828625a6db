// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run.h"

#include "app/crashSignals.h"
#include "app/programFiles.h"
#include "app/rigctlServerLoader.h"
#include "app/shutdownSignals.h"
#include "app/startFailure.h"
#include "widgets/accessibility.h"
#include "widgets/errorBox.h"
#include "widgets/firstFrame.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"
#include "widgets/startProblemBox.h"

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

StationWindows::StationWindows(StationState& station, StationCore& core, HelpViewer& help)
    : mainWindow(core, help), station_(station), core_(core) {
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
    bandDialog_ = std::make_unique<BandDialog>(core_);
    channelDialog_ = std::make_unique<ChannelDialog>(station_);
    mainWindow.setDialogs(bandDialog_.get(), channelDialog_.get());
}

int runStation(int& argc, char** argv, StationState& station, Port& port, const Options& options,
               const QString& startProblem) {
    installCrashSignals();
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
    StationCore core(station, link);
    core.setErrorHandler([](const QString& text) { showErrorBox(text); });
    core.setRemoteTransmitLimit(options.txTimeoutSeconds);
    {
        StationWindows windows(station, core, help);
        core.start();
        // Reading the icon's PNGs (and looking up Qt's image plugins to do
        // it) would hold up the first frame by milliseconds; window managers
        // and task bars take an icon set a moment later as well.
        afterFirstFrame(windows.mainWindow, [] { QApplication::setWindowIcon(windowIcon()); });
        showStartProblem(windows.mainWindow, startProblem);
        if (remote) {
            remote->setRadio(&core);
        }
        // A signal ends the run whatever box or dialog is up and waiting for
        // the operator: the transmitter goes off at once, then every event
        // loop, the boxes' too, is left, or the signal ends the process.
        ShutdownSignals shutdown(
            [&windows, &core] {
                core.transmitter().releaseAtEnd();
                windows.mainWindow.close();
                QCoreApplication::exit(0);
            },
            [&core] { core.transmitter().releaseAtEnd(); });
        status = QApplication::exec();
        // The clients go before the windows they control.
        remote.reset();
        // Released while the signals still do so.
        core.transmitter().releaseAtEnd();
    }
    // A run ended while PUSH TO TALK was held must not leave the radio on the air.
    core.transmitter().releaseAtEnd();
    help.close();
    return status;
}
