// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a private X server: what a task bar or a window list
// reads as the windows' icon (_NET_WM_ICON) must be the icon the package
// installs, pixel for pixel, in the sizes a title bar, a task bar and a
// window switcher draw at 1x and 2x; without an icon theme and without Qt's
// SVG module.
#include "support/xServer.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/xInput.h" // after the Qt headers
#include <X11/Xatom.h>

namespace {

const QSize mainWindowSize(393, 105);
const QPoint displayPlace(268, 20);

// _NET_WM_ICON: width, height and width × height ARGB pixels, one icon after
// the other, each 32-bit value in a long as Xlib gives it.
QMap<int, QImage> windowIcons(Display* display, Window window) {
    QMap<int, QImage> icons;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 22, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) != Success ||
        data == nullptr) {
        return icons;
    }
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    unsigned long at = 0;
    while (format == 32 && at + 2 <= count) {
        const auto width = static_cast<int>(values[at]);
        const auto height = static_cast<int>(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 ||
            static_cast<unsigned long>(width) * static_cast<unsigned long>(height) > count - at) {
            break;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, y, static_cast<QRgb>(values[at++] & 0xffffffffUL));
            }
        }
        icons.insert(width, image);
    }
    XFree(data);
    return icons;
}

// The first pixel where the two differ, or "" when they are the same. Both
// premultiplied, as Qt holds a pixmap: the colour of a pixel that is nearly
// transparent comes back from it rounded.
QString firstDifference(const QImage& shownImage, const QImage& installedImage) {
    const QImage shown = shownImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage installed = installedImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (shown.size() != installed.size()) {
        return QStringLiteral("size %1x%2, installed %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(installed.width())
            .arg(installed.height());
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != installed.pixel(x, y)) {
                return QStringLiteral("at %1,%2: %3, installed %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(shown.pixel(x, y)).name(QColor::HexArgb),
                         QColor::fromRgba(installed.pixel(x, y)).name(QColor::HexArgb));
            }
        }
    }
    return {};
}

} // namespace

class WindowIconTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (server_.display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        input_ = std::make_unique<XInput>(server_.display());
        QVERIFY(input_->isOpen());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), server_.display());
        // No icon theme and no plugin path: the icon must come from the program.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dir_.path());
        environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--port=sim")});
        QVERIFY(program_.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor(
            [&] { return (mainWindow_ = input_->findWindow(mainWindowSize)) != 0; }, 30000));
        // The display opens a dialog: it must carry the icon as well.
        input_->click(input_->onScreen(mainWindow_, displayPlace));
        QVERIFY(QTest::qWaitFor([&] { return input_->windows().size() > 1; }, 10000));
    }

    void cleanupTestCase() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
        input_.reset();
    }

    void everyWindowShowsTheInstalledIcon_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 64}) {
            QTest::addRow("%dx%d", size, size) << size;
        }
    }

    void everyWindowShowsTheInstalledIcon() {
        QFETCH(int, size);
        const QImage installed(QStringLiteral(ZELVAR_ICONS "/%1x%1/zelvar.png").arg(size));
        QVERIFY(!installed.isNull());
        const std::vector<Window> windows = input_->windows();
        QVERIFY(windows.size() >= 2);
        for (const Window window : windows) {
            const QMap<int, QImage> icons = windowIcons(input_->display(), window);
            const QString which = window == mainWindow_ ? QStringLiteral("the main window")
                                                        : QStringLiteral("the dialog");
            QVERIFY2(icons.contains(size), qPrintable(which + QStringLiteral(" has no such icon")));
            const QString difference = firstDifference(icons.value(size), installed);
            QVERIFY2(difference.isEmpty(), qPrintable(which + QStringLiteral(": ") + difference));
        }
    }

private:
    PrivateXServer server_;
    std::unique_ptr<XInput> input_;
    QTemporaryDir dir_;
    QProcess program_;
    Window mainWindow_ = 0;
};

QTEST_GUILESS_MAIN(WindowIconTest)
#include "windowIconTest.moc"
