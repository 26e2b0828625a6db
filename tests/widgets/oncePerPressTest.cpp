// SPDX-License-Identifier: GPL-3.0-or-later
// A shortcut whose key acts once per press: key events as Qt delivers them
// (marked repeats, presses without a release between, the application
// losing the keyboard), then the same key held on a real X server (XTEST)
// beside busy CPUs, where the server's repeats look most like presses.
#include "widgets/oncePerPress.h"
#include "support/cpuLoad.h"
#include "support/xServerTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <memory>
#include <utility>

#include "support/xInput.h" // after the Qt headers

class OncePerPressTest : public QObject {
    Q_OBJECT

public:
    explicit OncePerPressTest(QString display) : display_(std::move(display)) {}

private slots:
    void initTestCase() {
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 100);
        focus_ = new QPushButton(QStringLiteral("focus"), window_.get());
        focus_->setFocusPolicy(Qt::StrongFocus);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F10), window_.get());
        connect(shortcut, &QShortcut::activated, this, [this] { ++actions_; });
        auto* other = new QShortcut(QKeySequence(Qt::Key_F9), window_.get());
        connect(other, &QShortcut::activated, this, [this] { ++actions_; });
        auto* oncePerPress = new OncePerPress(window_.get());
        oncePerPress->addKey(Qt::Key_F10);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        if (!display_.isEmpty()) {
            input_ = std::make_unique<XInput>(display_);
            QVERIFY(input_->isOpen());
            input_->focus(static_cast<Window>(window_->winId()));
        } else {
            window_->activateWindow();
        }
        focus_->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(window_->isActiveWindow() && focus_->hasFocus(), 10000);
    }

    void init() { actions_ = 0; }

    // One word an event: "down" and "up" the key's own, "repeat" a press
    // and release pair marked as the server's repeat, "again" a press
    // without a release before it, "lost" the application losing the
    // keyboard.
    void events_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("actions");
        const int f10 = Qt::Key_F10;
        QTest::newRow("a press acts") << f10 << QStringList{"down", "up"} << 1;
        QTest::newRow("two presses act twice")
            << f10 << QStringList{"down", "up", "down", "up"} << 2;
        QTest::newRow("marked repeats do not act")
            << f10 << QStringList{"down", "repeat", "repeat", "up"} << 1;
        QTest::newRow("a press without a release between does not act")
            << f10 << QStringList{"down", "again", "again", "up"} << 1;
        // Its release goes to another program.
        QTest::newRow("after the keyboard is lost, a press acts")
            << f10 << QStringList{"down", "lost", "again", "up"} << 2;
        QTest::newRow("other keys are left alone")
            << int(Qt::Key_F9) << QStringList{"down", "again", "up"} << 2;
    }

    void events() {
        QFETCH(int, key);
        QFETCH(QStringList, events);
        const auto code = Qt::Key(key);
        for (const QString& event : events) {
            if (event == u"down" || event == u"again") {
                QTest::keyPress(focus_, code);
            } else if (event == u"up") {
                QTest::keyRelease(focus_, code);
            } else if (event == u"repeat") {
                QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(focus_, &release);
                // As QTest presses a key, but marked as a repeat.
                qt_sendShortcutOverrideEvent(focus_, 0, code, Qt::NoModifier, QString(), true, 1);
            } else if (event == u"lost") {
                QEvent deactivate(QEvent::ApplicationDeactivate);
                QApplication::sendEvent(qApp, &deactivate);
            }
        }
        QTEST(actions_, "actions");
    }

    // 1.5 s of the server's repeats, three times over: one action a hold.
    void aHeldKeyOnTheXServerActsOnce() {
        if (!input_) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        CpuLoad load;
        for (int hold = 1; hold <= 3; ++hold) {
            input_->keyDown(XK_F10);
            QTest::qWait(1500);
            input_->keyUp(XK_F10);
            QTest::qWait(500);
            QCOMPARE(actions_, hold);
        }
    }

    void cleanupTestCase() {
        input_.reset();
        window_.reset();
    }

private:
    QString display_;
    std::unique_ptr<QWidget> window_;
    QPushButton* focus_ = nullptr;
    std::unique_ptr<XInput> input_;
    int actions_ = 0;
};

int main(int argc, char** argv) {
    return execOnPrivateXServer<OncePerPressTest>(argc, argv);
}

#include "oncePerPressTest.moc"
