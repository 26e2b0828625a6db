// A save killed at any moment leaves a whole settings file behind: every key
// there, each value whole, the keys before the cut from the new save and the
// rest from the old one.
#include "settings/settingsFile.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kills = 200;

// The keys in the order a save writes them, with what their values look like.
QList<QPair<QString, QString>> keysInWriteOrder() {
    QList<QPair<QString, QString>> keys = {{QStringLiteral("START"), QStringLiteral("FREQTIME")},
                                           {QStringLiteral("START"), QStringLiteral("FREQMAX")},
                                           {QStringLiteral("START"), QStringLiteral("FREQMIN")}};
    for (int k = 1; k <= 8; ++k) {
        keys.append({QStringLiteral("MEMO"), QStringLiteral("M%1").arg(k)});
    }
    for (int k = 1; k <= 16; ++k) {
        keys.append({QStringLiteral("FREQ"), QStringLiteral("R%1").arg(k)});
    }
    return keys;
}

} // namespace

class KillSafeTest : public QObject {
    Q_OBJECT

private slots:
    void aKilledSaveLeavesAWholeFile() {
        QTemporaryDir config;
        const QString path = config.path() + QStringLiteral("/zelvar/VESKORA.ini");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QRandomGenerator random(20261216);
        const QList<QPair<QString, QString>> keys = keysInWriteOrder();
        int cutInsideASave = 0;

        for (int kill = 0; kill < kills; ++kill) {
            QProcess saver;
            saver.setProcessEnvironment(environment);
            saver.start(QStringLiteral(ZELVAR_SAVER), {});
            QVERIFY(saver.waitForStarted());
            QVERIFY(saver.waitForReadyRead(10000));
            QTest::qSleep(static_cast<int>(random.bounded(40)));
            ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));

            const QByteArray bytes = [&path] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }();
            QVERIFY2(bytes.endsWith('\n'), qPrintable(QStringLiteral("kill %1").arg(kill)));
            const SettingsFile file = SettingsFile::inMemory(bytes);
            QList<int> generations;
            for (const auto& [section, key] : keys) {
                const std::optional<QString> value = file.readString(section, key);
                QVERIFY2(value.has_value(), qPrintable(key));
                const QString number = section == QLatin1String("MEMO") ? value->mid(1) : *value;
                bool ok = false;
                generations << number.toInt(&ok);
                QVERIFY2(ok && generations.back() > 0, qPrintable(key + QLatin1Char('=') + *value));
            }
            // New values first, then old ones: one step down at most.
            const int newest = generations.front();
            int steps = 0;
            for (qsizetype i = 1; i < generations.size(); ++i) {
                QVERIFY(generations[i] == generations[i - 1] ||
                        generations[i] == generations[i - 1] - 1);
                steps += generations[i] != generations[i - 1] ? 1 : 0;
            }
            QVERIFY(steps <= 1);
            QVERIFY(generations.back() >= newest - 1);
            cutInsideASave += steps;
        }
        qInfo("%d kills, %d of them inside a save, every file whole", kills, cutInsideASave);
    }
};

QTEST_GUILESS_MAIN(KillSafeTest)
#include "killSafeTest.moc"
