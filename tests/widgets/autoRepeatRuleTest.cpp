// SPDX-License-Identifier: GPL-3.0-or-later
// Which key events of a held key the rule lets through, as tables of the
// events the X server and the toolkit give.
#include "widgets/autoRepeatRule.h"

#include <QStringList>
#include <QTest>

namespace {

// Runs events such as "p1@100" (a press of key 1 at time 100) or
// "r1@760:d" (a release, then what the toolkit and the server say: m marked
// as a repeat, d still down, u up, ? the server cannot say) and writes down
// which ones were let through (+) and which not (-).
QString run(const QString& events) {
    AutoRepeatRule rule;
    QString verdicts;
    for (const QString& event : events.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype at = event.indexOf(u'@');
        const qsizetype colon = event.indexOf(u':');
        const uint32_t key = event.mid(1, at - 1).toUInt();
        const uint32_t time = event.mid(at + 1, colon < 0 ? -1 : colon - at - 1).toUInt();
        bool accepted = false;
        if (event.front() == u'p') {
            accepted = rule.acceptPress(key, time);
        } else {
            const QChar said = event.back();
            const std::optional<bool> stillDown = said == u'd'   ? std::optional<bool>(true)
                                                  : said == u'u' ? std::optional<bool>(false)
                                                                 : std::nullopt;
            accepted = rule.acceptRelease(key, time, said == u'm', stillDown);
        }
        verdicts += accepted ? u'+' : u'-';
    }
    return verdicts;
}

} // namespace

class AutoRepeatRuleTest : public QObject {
    Q_OBJECT

private slots:
    void events_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("verdicts");

        // Every repeat's press comes through (each one keys again); only the
        // real release does.
        QTest::newRow("a held key, repeats marked by the toolkit")
            << "p65@100 r65@760:m p65@760 r65@800:m p65@800 r65@1600:u"
            << "+-+-++";
        QTest::newRow("a held key, a repeat the toolkit missed")
            << "p65@100 r65@760:d p65@760 r65@800:d p65@800 r65@1600:u"
            << "+-+-++";
        // The look at the server came after the operator let go: that release
        // ends the hold, and the pair's press and the real release that
        // follow are the same end again.
        QTest::newRow("a missed repeat seen after the key came up")
            << "p65@100 r65@760:u p65@760 r65@1000:u p65@2000 r65@2500:u"
            << "++--++";
        QTest::newRow("a new hold after the real release") << "p65@100 r65@500:u p65@900 r65@1300:u"
                                                           << "++++";
        // Any key's release is a release, a lone Shift's too.
        QTest::newRow("another key let go while one is held")
            << "p65@100 r50@300:u r65@400:d r65@900:u"
            << "++-+";
        // Without the server's word (Wayland, offscreen) only the toolkit's
        // mark counts, and no press is taken for a leftover.
        QTest::newRow("no server to ask") << "p65@0 r65@0:m p65@0 r65@0:? p65@0 r65@0:?"
                                          << "+-++++";
        QTest::newRow("a time of 0 is no time") << "p65@100 r65@0:u p65@0 r65@300:u"
                                                << "++++";
    }

    void events() {
        QFETCH(QString, events);
        QTEST(run(events), "verdicts");
    }
};

QTEST_APPLESS_MAIN(AutoRepeatRuleTest)
#include "autoRepeatRuleTest.moc"
