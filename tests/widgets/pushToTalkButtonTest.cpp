// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"

#include <QtTest>

// PUSH TO TALK alone, beside a slider for the arrow keys: which keys and
// mouse buttons reach which handler.
class PushToTalkButtonTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void heldKeyRepeatsThePressOnly();
    void tabKeepsTheFocus();
    void mouseButtons_data();
    void mouseButtons();

private:
    std::unique_ptr<QWidget> window_;
    PushToTalkButton* button_ = nullptr;
    Slider* slider_ = nullptr;
    QStringList log_;
};

void PushToTalkButtonTest::init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(393, 105);
    slider_ = new Slider(window_.get());
    slider_->setGeometry(0, 48, 393, 17);
    button_ = new PushToTalkButton(QStringLiteral("PUSH TO TALK"), window_.get());
    button_->setGeometry(0, 72, 393, 33);
    button_->setArrowFocusTarget(slider_);
    log_.clear();
    button_->setOnPress([this](const TalkInput& input) {
        log_ << (input.device == TalkInput::Device::Key ? "press" : "down");
    });
    button_->setOnRelease([this](const TalkInput& input) {
        log_ << (input.device == TalkInput::Device::Key ? "up" : "mouseup");
    });
    slider_->setOnChange([this] { log_ << "slider"; });
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    button_->setFocus();
}

void PushToTalkButtonTest::cleanup() {
    window_.reset();
}

void PushToTalkButtonTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text"); // as the X server reports it
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("sliderFocused");

    const QStringList press{"press", "up"};
    const QStringList none{"up"};
    const int no = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("space") << int(Qt::Key_Space) << no << " " << press << false;
    QTest::newRow("a") << int(Qt::Key_A) << no << "a" << press << false;
    QTest::newRow("shift a") << int(Qt::Key_A) << shift << "A" << press << false;
    QTest::newRow("7") << int(Qt::Key_7) << no << "7" << press << false;
    QTest::newRow("comma") << int(Qt::Key_Comma) << no << "," << press << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << no << "\b" << press << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << no << "\x1b" << press << false;
    QTest::newRow("ctrl a") << int(Qt::Key_A) << ctrl << "\x01" << press << false;
    QTest::newRow("ctrl a without text") << int(Qt::Key_A) << ctrl << "" << press << false;
    QTest::newRow("enter") << int(Qt::Key_Return) << no << "\r" << none << false;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << none
                                  << false;
    QTest::newRow("shift enter") << int(Qt::Key_Return) << shift << "\r" << press << false;
    QTest::newRow("ctrl enter") << int(Qt::Key_Return) << ctrl << "\r" << press << false;
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << shift << "" << none << false;
    QTest::newRow("f1") << int(Qt::Key_F1) << no << "" << none << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << no << "\x7f" << none << false;
    QTest::newRow("alt a") << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << none << false;
    QTest::newRow("right arrow") << int(Qt::Key_Right) << no << "" << none << true;
    QTest::newRow("up arrow") << int(Qt::Key_Up) << no << "" << none << true;
}

void PushToTalkButtonTest::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    const auto mods = Qt::KeyboardModifiers(modifiers);

    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(button_, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(button_, &release);

    QTEST(log_, "log");
    QTEST(slider_->hasFocus(), "sliderFocused");
    QCOMPARE(button_->isDown(), false);
}

// The X server's auto-repeat: press, then release and press pairs marked
// as auto-repeat, then the real release.
void PushToTalkButtonTest::heldKeyRepeatsThePressOnly() {
    QTest::keyPress(button_, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button_, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button_, &press);
    }
    QTest::keyRelease(button_, Qt::Key_Space);
    QCOMPARE(log_, QStringList({"press", "press", "press", "press", "up"}));
}

void PushToTalkButtonTest::tabKeepsTheFocus() {
    QTest::keyClick(button_, Qt::Key_Tab);
    QVERIFY(button_->hasFocus());
    QCOMPARE(log_, QStringList({"up"}));

    // From the slider, Tab comes back to the button.
    QTest::keyClick(button_, Qt::Key_Left);
    QVERIFY(slider_->hasFocus());
    QTest::keyClick(slider_, Qt::Key_Tab);
    QVERIFY(button_->hasFocus());
}

void PushToTalkButtonTest::mouseButtons_data() {
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("releaseAt"); // in the window: on the button, on the slider, outside
    for (auto [name, button] :
         {std::pair{"left", Qt::LeftButton}, std::pair{"right", Qt::RightButton},
          std::pair{"middle", Qt::MiddleButton}}) {
        QTest::addRow("%s released inside", name) << int(button) << QPoint(200, 90);
        QTest::addRow("%s released on the slider", name) << int(button) << QPoint(200, 55);
        QTest::addRow("%s released outside the window", name) << int(button) << QPoint(600, 300);
    }
}

// Through the window, as the platform delivers them: the release goes to
// the button that had the press, wherever the pointer is.
void PushToTalkButtonTest::mouseButtons() {
    QFETCH(int, mouseButton);
    QFETCH(QPoint, releaseAt);
    const auto mouse = static_cast<Qt::MouseButton>(mouseButton);
    QWindow* window = window_->windowHandle();

    QTest::mousePress(window, mouse, Qt::NoModifier, QPoint(200, 90));
    QCOMPARE(log_, QStringList({"down"}));
    QVERIFY(button_->hasFocus());
    QTest::mouseMove(window, releaseAt);
    QTest::mouseRelease(window, mouse, Qt::NoModifier, releaseAt);
    QCOMPARE(log_, QStringList({"down", "mouseup"}));
    QVERIFY(!button_->isDown());
}

QTEST_MAIN(PushToTalkButtonTest)
#include "pushToTalkButtonTest.moc"
