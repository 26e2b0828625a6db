// SPDX-License-Identifier: GPL-3.0-or-later
// What the announcer makes appear for a screen reader: one notification per
// event handler, saying that handler's changes. (That Orca speaks it is
// tested on the real program with Orca itself.)
#include "widgets/announcer.h"

#include <QLineEdit>
#include <QtTest>
#include <array>

namespace {

// Records every notification as it appears: its object and its name then.
class Appearances : public QObject {
public:
    explicit Appearances(QWidget& window) {
        for (Announcement* notification : window.findChildren<Announcement*>()) {
            notification->installEventFilter(this);
        }
    }
    QStringList names() const {
        QStringList result;
        for (const auto& seen : seen_) {
            result << seen.second;
        }
        return result;
    }
    QList<QWidget*> objects() const {
        QList<QWidget*> result;
        for (const auto& seen : seen_) {
            result << seen.first;
        }
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            seen_.append({widget, widget->accessibleName()});
        }
        return false;
    }

private:
    QList<std::pair<QWidget*, QString>> seen_;
};

// A window with three controls that can take the focus, shown and active.
struct Window {
    Window() {
        for (std::size_t k = 0; k < controls.size(); ++k) {
            controls[k] = new QLineEdit(&window);
            controls[k]->move(0, static_cast<int>(k) * 30);
        }
        announcer = new Announcer(window);
    }
    // Shown and active, the focus on none of the controls.
    bool showActive() {
        window.show();
        window.activateWindow();
        window.setFocus();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    std::array<QLineEdit*, 3> controls{};
    Announcer* announcer = nullptr;
};

} // namespace

class AnnouncerTest : public QObject {
    Q_OBJECT
private slots:
    // One handler's changes: each announcement as "control:text"; the
    // control with the focus (-1: none); what the notification says.
    void oneHandlersChangesAreSaidTogether_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("one change") << QStringList{"0:Receiving"} << -1 << QStringList{"Receiving"};
        QTest::newRow("two controls, in the order they changed")
            << QStringList{"1:Transmitting", "0:Scan off"} << -1
            << QStringList{"Transmitting. Scan off"};
        QTest::newRow("a control changed twice says its last change")
            << QStringList{"0:Memory channel 8, ch 22cr", "1:Channel free",
                           "0:Memory channel 3, ch 16cr"}
            << -1 << QStringList{"Memory channel 3, ch 16cr. Channel free"};
        QTest::newRow("the focused control says its own change")
            << QStringList{"0:Frequency 27205 kHz", "1:Channel busy"} << 0
            << QStringList{"Channel busy"};
        QTest::newRow("nothing but the focused control's change: no notification")
            << QStringList{"2:Frequency 27205 kHz"} << 2 << QStringList{};
    }

    void oneHandlersChangesAreSaidTogether() {
        QFETCH(QStringList, changes);
        QFETCH(int, focused);
        Window window;
        QVERIFY(window.showActive());
        if (focused >= 0) {
            window.controls[static_cast<std::size_t>(focused)]->setFocus();
            QTRY_VERIFY(window.controls[static_cast<std::size_t>(focused)]->hasFocus());
        }
        Appearances appearances(window.window);
        for (const QString& change : changes) {
            const int control = change.section(u':', 0, 0).toInt();
            window.announcer->announce(window.controls[static_cast<std::size_t>(control)],
                                       change.section(u':', 1));
        }
        QVERIFY(appearances.names().isEmpty()); // not before the handler has returned
        QTest::qWait(50);
        QTEST(appearances.names(), "said");
    }

    // A screen reader reads a notification's name when it gets round to it:
    // the next ones are other objects, and the last keeps its text.
    void eachHandlerHasANotificationOfItsOwn() {
        Window window;
        QVERIFY(window.showActive());
        Appearances appearances(window.window);
        const QStringList texts{"Memory channel 4, ch 17cr", "Memory channel 5, ch 19ce",
                                "Memory channel 6, ch 20cr"};
        for (const QString& text : texts) {
            window.announcer->announce(window.controls[0], text);
            QTRY_COMPARE(appearances.names().size(), texts.indexOf(text) + 1);
        }
        QCOMPARE(appearances.names(), texts);
        const QList<QWidget*> objects = appearances.objects();
        QVERIFY(objects[0] != objects[1] && objects[1] != objects[2] && objects[0] != objects[2]);
        QCOMPARE(objects[0]->accessibleName(), texts[0]);
        // Shown for a moment only: a tree a screen reader walks does not keep them.
        for (QWidget* notification : objects) {
            QVERIFY(notification->isHidden());
        }
    }

    void nothingIsSaidWhileTheWindowIsHidden() {
        Window window;
        Appearances appearances(window.window);
        window.announcer->announce(window.controls[0], QStringLiteral("Channel busy"));
        QTest::qWait(50);
        QVERIFY(appearances.names().isEmpty());
        // Nor later, for what changed while it was hidden.
        QVERIFY(window.showActive());
        QTest::qWait(50);
        QVERIFY(appearances.names().isEmpty());
    }
};

QTEST_MAIN(AnnouncerTest)
#include "announcerTest.moc"
