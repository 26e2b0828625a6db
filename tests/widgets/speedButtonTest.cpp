// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/speedButton.h"

#include <QStyle>
#include <QtTest>

// The speed buttons alone: a radio group of three and one all-up toggle,
// each click recorded with the down buttons as the handler sees them.
class SpeedButtonTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so each run starts from a
    // new window with only A down and no clicks recorded.
    void init();
    void cleanup();

    void radioGroupClicks_data();
    void radioGroupClicks();
    void programmaticSetFiresNothing();
    void onlyLeftButtonReleasedInside_data();
    void onlyLeftButtonReleasedInside();
    void toggleGroup();
    void noKeyboardFocus();
    void theDownButtonStandsOutInEveryTheme_data();
    void theDownButtonStandsOutInEveryTheme();

private:
    QString downNames() const;

    // The window is the parent of all four buttons and so owns them.
    std::unique_ptr<QWidget> window_;
    // Groups are created with false for the radio group and true for the toggle group.
    std::unique_ptr<SpeedButtonGroup> radio_;
    std::unique_ptr<SpeedButtonGroup> toggle_;
    QList<SpeedButton*> buttons_; // A, B, C in the radio group, S toggles
    // Each entry is the clicked caption, a colon, then the captions of the down buttons at the
    // moment its handler ran, such as "B:BS".
    QStringList clicks_;
};

// Buttons are 23 pixels wide and 24 apart, so A sits at x 0, B at 24, C at 48 and S at 72, with a
// one-pixel gap between them.
void SpeedButtonTest::init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(200, 30);
    radio_ = std::make_unique<SpeedButtonGroup>(false);
    toggle_ = std::make_unique<SpeedButtonGroup>(true);
    buttons_.clear();
    clicks_.clear();
    int left = 0;
    for (const char* name : {"A", "B", "C", "S"}) {
        auto* button = new SpeedButton(QString::fromLatin1(name),
                                       *name == 'S' ? toggle_.get() : radio_.get(), window_.get());
        button->setGeometry(left, 0, 23, 22);
        left += 24;
        // The handler reads the down buttons when it runs, so an entry such as "B:B" shows the
        // group state after the click has been applied.
        button->setOnClick([this, button] { clicks_ << button->caption() + ":" + downNames(); });
        buttons_ << button;
    }
    // Setting A down here fires no handler, so every test starts with clicks_ empty and "A" as the
    // down set.
    buttons_[0]->setDown(true);
    window_->show();
}

void SpeedButtonTest::cleanup() {
    // The window goes first so its buttons are deleted while the groups passed to them still
    // exist.
    window_.reset();
    radio_.reset();
    toggle_.reset();
}

// Captions are joined in the order A, B, C, S, so two down buttons give "AS" and none gives an
// empty string.
QString SpeedButtonTest::downNames() const {
    QString names;
    for (SpeedButton* button : buttons_) {
        if (button->isDown()) {
            names += button->caption();
        }
    }
    return names;
}

void SpeedButtonTest::radioGroupClicks_data() {
    QTest::addColumn<QString>("sequence"); // buttons clicked in turn (A is down at start)
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("down");

    QTest::newRow("another button") << "B" << QStringList{"B:B"} << "B";
    QTest::newRow("the button already down runs again") << "A" << QStringList{"A:A"} << "A";
    QTest::newRow("twice the same") << "CC" << QStringList{"C:C", "C:C"} << "C";
    QTest::newRow("round the group") << "BCA" << QStringList{"B:B", "C:C", "A:A"} << "A";
    // Clicking S puts it down without lifting A, and clicking B then lifts A but leaves S down.
    QTest::newRow("the toggle leaves the group alone")
        << "SB" << QStringList{"S:AS", "B:BS"} << "BS";
}

void SpeedButtonTest::radioGroupClicks() {
    QFETCH(QString, sequence);
    for (QChar name : sequence) {
        // Maps A, B and C to 0, 1 and 2 by subtraction; S needs its own case because its distance
        // from A is 18, not 3.
        const int index = name == u'S' ? 3 : name.unicode() - u'A';
        QTest::mouseClick(buttons_[index], Qt::LeftButton);
    }
    QTEST(clicks_, "clicks");
    QTEST(downNames(), "down");
}

void SpeedButtonTest::programmaticSetFiresNothing() {
    buttons_[2]->setDown(true);
    QCOMPARE(downNames(), QString("C"));
    buttons_[2]->setDown(false); // the last one down stays down
    QCOMPARE(downNames(), QString("C"));
    // Pressing and lifting the toggle in code leaves the radio group as it was and records
    // nothing.
    buttons_[3]->setDown(true);
    buttons_[3]->setDown(false);
    QCOMPARE(downNames(), QString("C"));
    QVERIFY(clicks_.isEmpty());
}

void SpeedButtonTest::onlyLeftButtonReleasedInside_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<QStringList>("clicks");
    // Only the first row yields a click: a left press and release both inside B, which covers
    // local x 0 to 22.
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(5, 5) << QStringList{"B:B"};
    QTest::newRow("left outside") << int(Qt::LeftButton) << QPoint(40, 5) << QStringList{};
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(5, 5) << QStringList{};
    QTest::newRow("middle inside") << int(Qt::MiddleButton) << QPoint(5, 5) << QStringList{};
}

void SpeedButtonTest::onlyLeftButtonReleasedInside() {
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    const auto mouse = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(buttons_[1], mouse, Qt::NoModifier, QPoint(5, 5));
    // The move comes before the release so the button sees the pointer leave when releaseAt is
    // outside it, as x 40 is for B.
    QTest::mouseMove(buttons_[1], releaseAt);
    QTest::mouseRelease(buttons_[1], mouse, Qt::NoModifier, releaseAt);
    QTEST(clicks_, "clicks");
    // With no click, the press alone must leave A down; with one, B has replaced A.
    QCOMPARE(downNames(), clicks_.isEmpty() ? QString("A") : QString("B"));
}

void SpeedButtonTest::toggleGroup() {
    SpeedButton* scan = buttons_[3];
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(scan->isDown());
    QTest::mouseClick(scan, Qt::LeftButton);
    QVERIFY(!scan->isDown());

    // What a double-click delivers: press, release, double-click press,
    // release. Two toggles.
    const QPointF at(5, 5);
    const QPointF global = scan->mapToGlobal(at);
    // The double-click press counts as a press, so the sequence toggles twice and the button ends
    // up where it began.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The held set carries the left button on both presses and nothing on releases, as a real
        // mouse reports it.
        const bool held = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, global, Qt::LeftButton, held ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(scan, &event);
    }
    QVERIFY(!scan->isDown());
    // Two single clicks plus the two toggles of the double-click make four.
    QCOMPARE(clicks_.size(), 4);
}

void SpeedButtonTest::noKeyboardFocus() {
    QTest::mouseClick(buttons_[1], Qt::LeftButton);
    QCOMPARE(buttons_[1]->focusPolicy(), Qt::NoFocus);
    QVERIFY(!buttons_[1]->hasFocus());
}

namespace {

QPalette themePalette(const QColor& button, const QColor& text, const QColor& highlight,
                      const QColor& highlightedText) {
    // QPalette built from one colour derives its other roles from the button colour; the text and
    // selection roles are then overridden.
    QPalette palette(button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

// The mean grey of a row of the button's face, clear of its caption.
int faceGrey(const QImage& image) {
    // Row 3 and a three-pixel inset on each side keep off the frame; for a 23-pixel-wide grab x
    // runs from 3 to 19, 17 pixels.
    const int y = 3;
    int sum = 0;
    int count = 0;
    for (int x = 3; x < image.width() - 3; ++x) {
        sum += qGray(image.pixel(x, y));
        ++count;
    }
    return sum / count;
}

// How far the caption's strokes stand out from the face.
int captionContrast(const QImage& image) {
    const int face = faceGrey(image);
    int most = 0;
    // Only the middle third of the rows is scanned, for a 22-pixel-high grab y from 7 to 13, where
    // the caption lies; the result is the largest grey distance from the face.
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - face));
        }
    }
    return most;
}

} // namespace

// The style's sunken face alone is a few grey levels off the raised one.
void SpeedButtonTest::theDownButtonStandsOutInEveryTheme_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("the style's own") << QApplication::style()->standardPalette();
    QTest::newRow("a dark theme with a bright selection")
        << themePalette(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x2a, 0x82, 0xda), Qt::white);
    QTest::newRow("a dark theme whose selection is near its buttons") << themePalette(
        QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x15, 0x53, 0x9e), Qt::white);
    QTest::newRow("a light theme whose selection is grey")
        << themePalette(QColor(0xef, 0xef, 0xef), Qt::black, QColor(0xe0, 0xe0, 0xe0), Qt::black);
}

void SpeedButtonTest::theDownButtonStandsOutInEveryTheme() {
    QFETCH(QPalette, palette);
    // Children inherit the window's palette, so both buttons are drawn with the row's colours.
    window_->setPalette(palette);
    QVERIFY(buttons_[0]->isDown() && !buttons_[1]->isDown());
    const QImage down = buttons_[0]->grab().toImage();
    const QImage up = buttons_[1]->grab().toImage();
    // The faces must differ by at least 64 of the 256 grey levels; on failure both means are
    // printed.
    QVERIFY2(std::abs(faceGrey(down) - faceGrey(up)) >= 64,
             qPrintable(QStringLiteral("down %1, up %2").arg(faceGrey(down)).arg(faceGrey(up))));
    QVERIFY2(captionContrast(down) >= 64, qPrintable(QString::number(captionContrast(down))));
}

QTEST_MAIN(SpeedButtonTest)
#include "speedButtonTest.moc"
