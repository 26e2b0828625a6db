// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the settings file of one save: every key
// there, each value whole, all of them from the same save. What a killed save
// left beside the file is gone once the next program has started, and the
// next program takes over the lock the killed one left.
#include "settings/settingsText.h"
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kills = 200;

// The keys in the order a save writes them.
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
    void aKilledSaveLeavesTheFileOfOneSave() {
        QTemporaryDir config;
        const QString folder = config.path() + QStringLiteral("/zelvar");
        const QString path = folder + QStringLiteral("/VESKORA.ini");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QRandomGenerator random(20261216);
        const QList<QPair<QString, QString>> keys = keysInWriteOrder();
        int leftovers = 0;

        for (int kill = 0; kill < kills; ++kill) {
            const QString which = QStringLiteral("kill %1").arg(kill);
            QProcess saver;
            saver.setProcessEnvironment(environment);
            saver.start(QStringLiteral(ZELVAR_SAVER), {});
            QVERIFY(saver.waitForStarted());
            QVERIFY2(saver.waitForReadyRead(10000),
                     qPrintable(which + QLatin1Char(' ') + saver.readAllStandardError()));
            QTest::qSleep(static_cast<int>(random.bounded(40)));
            ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));

            const QByteArray bytes = readAll(path);
            QVERIFY2(bytes.endsWith('\n'), qPrintable(which));
            const SettingsText file(bytes);
            QList<int> generations;
            for (const auto& [section, key] : keys) {
                const std::optional<QString> value = file.readString(section, key);
                QVERIFY2(value.has_value(), qPrintable(which + QLatin1Char(' ') + key));
                const QString number = section == QLatin1String("MEMO") ? value->mid(1) : *value;
                bool ok = false;
                generations << number.toInt(&ok);
                QVERIFY2(ok && generations.back() > 0, qPrintable(key + QLatin1Char('=') + *value));
            }
            QVERIFY2(generations.count(generations.front()) == generations.size(),
                     qPrintable(which + QStringLiteral(": keys of two saves in one file")));

            // The saver started after the last kill removed what that one left,
            // so only this kill's temporary file can be there.
            const QStringList left =
                QDir(folder).entryList({QStringLiteral("VESKORA.ini.zelvar-save-*")}, QDir::Files);
            QVERIFY2(left.size() <= 1, qPrintable(which + QLatin1Char(' ') + left.join(u' ')));
            leftovers += static_cast<int>(left.size());
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2 + left.size());
        }
        qInfo("%d kills, every file from one save; %d kills left a temporary file, each removed "
              "at the next start",
              kills, leftovers);
    }
};

QTEST_GUILESS_MAIN(KillSafeTest)
#include "killSafeTest.moc"
