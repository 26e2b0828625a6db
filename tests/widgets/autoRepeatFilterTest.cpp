// SPDX-License-Identifier: GPL-3.0-or-later
// PUSH TO TALK on a real X server, held with real key events: the server's
// own auto-repeat must give one press after another and a single release,
// however the toolkit marks the repeats, and a release that no keyboard made
// while the key is down is no release.
#include "support/xServerTestMain.h"
#include "widgets/pushToTalkButton.h"

#include <QTest>
#include <memory>
#include <utility>

#include "support/xInput.h" // after the Qt headers

class AutoRepeatFilterTest : public QObject {
    Q_OBJECT

public:
    explicit AutoRepeatFilterTest(QString display) : display_(std::move(display)) {}

private slots:
    void initTestCase() {
        if (display_.isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        window_ = std::make_unique<QWidget>();
        window_->resize(393, 105);
        button_ = new PushToTalkButton(QStringLiteral("PUSH TO TALK"), window_.get());
        button_->setGeometry(0, 72, 393, 33);
        button_->setOnPress([this](const TalkInput&) { ++presses_; });
        button_->setOnRelease([this](const TalkInput&) { ++releases_; });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        input_ = std::make_unique<XInput>(display_);
        QVERIFY(input_->isOpen());
        input_->focus(static_cast<Window>(window_->winId()));
        QTRY_VERIFY_WITH_TIMEOUT(button_->hasFocus() && window_->isActiveWindow(), 10000);
    }

    void init() {
        presses_ = 0;
        releases_ = 0;
    }

    // 1.5 s at the server's 660 ms delay and 25 repeats a second: some twenty
    // repeats, each a release and press pair.
    void aHeldKeyGivesPressesAndOneRelease() {
        for (int hold = 0; hold < 3; ++hold) {
            init();
            input_->keyDown(XK_space);
            QTest::qWait(1500);
            input_->keyUp(XK_space);
            QTRY_COMPARE_WITH_TIMEOUT(releases_, 1, 5000);
            QTest::qWait(300);
            QCOMPARE(releases_, 1);
            QVERIFY2(presses_ > 5, qPrintable(QString::number(presses_)));
        }
    }

    void aReleaseNoKeyboardMadeIsNoRelease() {
        input_->keyDown(XK_a);
        QTRY_COMPARE_WITH_TIMEOUT(presses_, 1, 5000);
        input_->sendRelease(static_cast<Window>(window_->winId()), XK_a);
        QTest::qWait(300);
        QCOMPARE(releases_, 0);
        input_->keyUp(XK_a);
        QTRY_COMPARE_WITH_TIMEOUT(releases_, 1, 5000);
    }

    void cleanupTestCase() {
        input_.reset();
        window_.reset();
    }

private:
    QString display_;
    std::unique_ptr<QWidget> window_;
    PushToTalkButton* button_ = nullptr;
    std::unique_ptr<XInput> input_;
    int presses_ = 0;
    int releases_ = 0;
};

int main(int argc, char** argv) {
    return execOnPrivateXServer<AutoRepeatFilterTest>(argc, argv);
}

#include "autoRepeatFilterTest.moc"
