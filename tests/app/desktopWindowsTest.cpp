// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's windows on a desktop with a window manager (openbox on
// a private X server), as the operator sees them: the title says what the
// window drives, the keyboard focus shows from the start, the speed button
// that is down stands out, the window manager is told what each title bar
// offers, and a dialog it minimised comes back. What the screen shows is read
// back from the X server, and kept as screenshots in the build's folder.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/desktopSession.h" // after the Qt headers

namespace {

const QRect pushToTalkPlace(0, 72, 393, 33);
const QRect tuningSliderPlace(0, 48, 393, 17);
const QRect vfoButtonPlace(104, 0, 33, 22);
const QRect firstChannelButtonPlace(0, 0, 23, 22);

// What the window shows in place, as the X server has it.
QImage shown(Display* display, Window window, const QRect& place) {
    XImage* image =
        XGetImage(display, window, place.x(), place.y(), static_cast<unsigned int>(place.width()),
                  static_cast<unsigned int>(place.height()), AllPlanes, ZPixmap);
    QImage result(place.size(), QImage::Format_RGB32);
    if (image == nullptr) {
        return {};
    }
    for (int y = 0; y < place.height(); ++y) {
        for (int x = 0; x < place.width(); ++x) {
            result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y) & 0xffffffu));
        }
    }
    XDestroyImage(image);
    return result;
}

// The mean grey of a button's face along a row clear of its caption.
int faceGrey(const QImage& button) {
    int sum = 0;
    for (int x = 3; x < button.width() - 3; ++x) {
        sum += qGray(button.pixel(x, 3));
    }
    return sum / (button.width() - 6);
}

// The Motif hints' functions and decorations.
constexpr long moveFunction = 4;
constexpr long minimiseFunction = 8;
constexpr long closeFunction = 32;
constexpr long borderDecoration = 2;
constexpr long titleDecoration = 8;
constexpr long menuDecoration = 16;
constexpr long minimiseDecoration = 32;

} // namespace

class DesktopWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString missing = session_.start();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
        QProcessEnvironment environment = session_.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        DesktopSession::endsWithTheTest(program_);
        program_.setProcessEnvironment(environment);
        program_.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--port=sim")});
        QVERIFY(program_.waitForStarted());
        // The simulated radio says when the first poll has tuned it; by
        // then the window has drawn its first frames.
        QTRY_VERIFY_WITH_TIMEOUT(
            (programErrors_ += program_.readAllStandardError()).contains("receiving 27200 kHz"),
            60000);
        input_ = std::make_unique<XInput>(session_.display());
        QVERIFY(input_->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT((main_ = input_->findClient(QStringLiteral("ZELVAR"))) != 0,
                                 30000);
        // No pointer over a control: a hovered button looks otherwise.
        input_->moveTo({1000, 700});
        input_->activate(main_);
        QTRY_COMPARE_WITH_TIMEOUT(input_->windowState(main_), static_cast<long>(NormalState),
                                  30000);
    }

    void cleanupTestCase() {
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(10000)) {
                program_.kill();
                program_.waitForFinished();
            }
        }
    }

    void theTitleSaysTheRadioIsSimulated() {
        QCOMPARE(input_->title(main_), QStringLiteral("ZELVAR - simulated radio"));
    }

    // PUSH TO TALK has the focus at the start and shows it as after Tab;
    // the slider shows it once an arrow key has moved it there.
    void theFocusShowsFromTheStart() {
        const QImage slider = shown(input_->display(), main_, tuningSliderPlace);
        const QImage focused = shown(input_->display(), main_, pushToTalkPlace);
        QVERIFY(!slider.isNull() && !focused.isNull());
        session_.screenshot(QStringLiteral("desktopWindowsTest-focus-at-start"));

        press(XK_Right);
        QTRY_VERIFY_WITH_TIMEOUT(shown(input_->display(), main_, pushToTalkPlace) != focused,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(input_->display(), main_, tuningSliderPlace) != slider,
                                 10000);
        session_.screenshot(QStringLiteral("desktopWindowsTest-focus-on-the-slider"));

        press(XK_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(shown(input_->display(), main_, pushToTalkPlace), focused, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(input_->display(), main_, tuningSliderPlace), slider,
                                  10000);
    }

    void theDownButtonStandsOut() {
        const int down = faceGrey(shown(input_->display(), main_, vfoButtonPlace));
        const int up = faceGrey(shown(input_->display(), main_, firstChannelButtonPlace));
        QVERIFY2(std::abs(down - up) >= 64,
                 qPrintable(QStringLiteral("VFO (down) %1, M1 (up) %2").arg(down).arg(up)));
    }

    // What each window's title bar offers, as the window manager is told
    // it, and that openbox, which draws every button of its theme whatever
    // it is told, lets none of them be maximised or resized.
    void theWindowManagerIsToldTheTitleBar_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keys"); // what opens the window from the main window
        QTest::addColumn<long>("functions");
        QTest::addColumn<long>("decorations");
        const long frame = borderDecoration | titleDecoration;
        QTest::newRow("the main window: system menu, close box, minimise")
            << "ZELVAR"
            << "" << (moveFunction | closeFunction | minimiseFunction)
            << (frame | menuDecoration | minimiseDecoration);
        QTest::newRow("the band-limits dialog: no buttons") << "frequensy_setup"
                                                            << "F9 F11" << moveFunction << frame;
        QTest::newRow("the channel dialog: system menu and close box")
            << "memoSetup"
            << "F1 F11" << (moveFunction | closeFunction) << (frame | menuDecoration);
    }

    void theWindowManagerIsToldTheTitleBar() {
        QFETCH(QString, title);
        QFETCH(QString, keys);
        openFromTheMainWindow(keys);
        Window window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = input_->findClient(title)) != 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(input_->windowState(window), static_cast<long>(NormalState),
                                  20000);
        const std::vector<long> hints = input_->numbers(window, "_MOTIF_WM_HINTS");
        QCOMPARE(hints.size(), std::size_t(5));
        QTEST(hints[1], "functions");
        QTEST(hints[2], "decorations");
        const QStringList allowed = input_->atomNames(window, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY2(allowed.contains(QStringLiteral("_NET_WM_ACTION_MOVE")),
                 qPrintable(allowed.join(' ')));
        for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"}) {
            QVERIFY2(!allowed.contains(QLatin1String(refused)), refused);
        }
        session_.screenshot(QStringLiteral("desktopWindowsTest-%1").arg(title));
    }

    // Minimised by the window manager (its button, a task bar), the dialog
    // comes back on F11, as a click on the display brings it.
    void aMinimisedDialogComesBack_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keys");
        QTest::newRow("the band-limits dialog") << "frequensy_setup"
                                                << "F9 F11";
        QTest::newRow("the channel dialog") << "memoSetup"
                                            << "F1 F11";
    }

    void aMinimisedDialogComesBack() {
        QFETCH(QString, title);
        QFETCH(QString, keys);
        openFromTheMainWindow(keys);
        Window dialog = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = input_->findClient(title)) != 0, 20000);
        // Shown and given the keyboard: its activation is over.
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), dialog, 20000);
        input_->minimize(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(input_->windowState(dialog), static_cast<long>(IconicState),
                                  20000);
        openFromTheMainWindow(keys);
        QTRY_COMPARE_WITH_TIMEOUT(input_->windowState(dialog), static_cast<long>(NormalState),
                                  20000);
        session_.screenshot(QStringLiteral("desktopWindowsTest-%1-back").arg(title));
    }

private:
    void press(KeySym key) {
        input_->keyDown(key);
        input_->keyUp(key);
    }
    // Keys typed into the main window once the window manager has given it
    // the keyboard.
    void openFromTheMainWindow(const QString& keys) {
        if (keys.isEmpty()) {
            return;
        }
        input_->activate(main_);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), main_, 20000);
        for (const QString& key : keys.split(u' ')) {
            press(XStringToKeysym(qPrintable(key)));
        }
    }
    Window activeWindow() const {
        const std::vector<long> active =
            input_->numbers(DefaultRootWindow(input_->display()), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : static_cast<Window>(active.front());
    }

    DesktopSession session_;
    QTemporaryDir config_;
    QProcess program_;
    QByteArray programErrors_;
    std::unique_ptr<XInput> input_;
    Window main_ = 0;
};

QTEST_GUILESS_MAIN(DesktopWindowsTest)
#include "desktopWindowsTest.moc"
