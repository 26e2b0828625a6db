// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a private X server with its settings file and its lock
// as real machines have them: a settings folder named in another encoding, a
// FIFO, a folder or a dangling link where the lock goes, a lock or a file it
// may not read (as an unprivileged user, through setpriv), two settings
// folders linking to one file, a stale lock whose process number another run
// has now, a name longer than is read, a comment in another encoding, a
// large file. Each is met as the operator would meet it: from what the
// program says, what its windows show, and what its file holds after OFF.
#include "support/files.h"
#include "support/programRun.h"
#include "support/xServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "support/xInput.h" // after the Qt headers

namespace {

const QSize mainWindowSize(393, 105);
const QSize channelDialogSize(401, 275);
const QPoint displayPlace(268, 20);
const QPoint okButtonPlace(349, 36);
constexpr uid_t nobody = 65534;
const char* const needsNobody = "needs root, and a program other users may run, to run it as "
                                "another user through setpriv";

// "\141\142..." for printf: any byte through a shell's quotes.
QByteArray printfEscaped(const QByteArray& bytes) {
    QByteArray escaped;
    for (const char c : bytes) {
        escaped += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8);
    }
    return escaped;
}

// A variable of the program's environment: its bytes, or unset when null.
struct Variable {
    QByteArray name;
    QByteArray value;
};

// One run of the real program on the simulated radio under the X server,
// its settings variables given as the bytes they are (a QProcess
// environment is text), as an unprivileged user if asked.
class Run {
public:
    // How the run shows itself: in windows on the display, or on the
    // offscreen platform, where a refused start shows no box that waits for
    // its OK (what the box says is startFailureBoxTest's).
    enum class Shown { OnTheDisplay, Offscreen };

    Run(const QString& display, const QList<Variable>& variables, const QStringList& options = {},
        bool asNobody = false, Shown shown = Shown::OnTheDisplay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), shown == Shown::Offscreen
                                                                  ? QStringLiteral("offscreen")
                                                                  : QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(environment);
        process.setReadChannel(QProcess::StandardError);
        QByteArray script;
        for (const Variable& variable : variables) {
            script += variable.value.isNull() ? "unset " + variable.name + "; "
                                              : "export " + variable.name + "=\"$(printf '" +
                                                    printfEscaped(variable.value) + "')\"; ";
        }
        script += "exec \"$@\"";
        QStringList line{QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh")};
        if (asNobody) {
            line << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(nobody)
                 << QStringLiteral("--regid=%1").arg(nobody) << QStringLiteral("--clear-groups");
        }
        line << QStringLiteral(ZELVAR_PROGRAM) << QStringLiteral("--port=sim") << options;
        process.start(QStringLiteral("sh"), line);
    }
    ~Run() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    // Waits until standard error says text; false when the run ends first.
    bool waitFor(const QByteArray& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!said.contains(text) && !deadline.hasExpired()) {
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning) {
                break;
            }
            said += process.readAllStandardError();
        }
        said += process.readAllStandardError();
        return said.contains(text);
    }
    bool running() { return waitFor("radio: receiving"); }
    // Its exit status once it has ended by itself; -1 when it does not.
    int finish(int timeoutMs = 30000) {
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        said += process.readAllStandardError();
        return process.exitCode();
    }
    int end() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        return finish();
    }
    qint64 pid() const { return process.processId(); }

    QProcess process;
    QByteArray said;
};

// QFile takes text for a path: the bytes go through a descriptor of their own.
void writeFile(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QVERIFY(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size());
    ::close(fd);
}

QByteArray readBytes(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return bytes;
    }
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

bool makeFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0;
}

// The lock text as the program writes it, for a process of this machine.
QByteArray lockText(qint64 pid, const QByteArray& program) {
    return QByteArray::number(pid) + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The resident memory of a process, in kB.
qint64 residentKb(qint64 pid) {
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

// The processes whose environment names display: what a run on it started.
QList<qint64> processesOn(const QString& display) {
    QList<qint64> found;
    const QByteArray wanted = "DISPLAY=" + display.toLatin1();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != QCoreApplication::applicationPid() &&
            readAll(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(wanted)) {
            found << pid;
        }
    }
    return found;
}

} // namespace

class SettingsEdgesTest : public QObject {
    Q_OBJECT

private:
    PrivateXServer server_;
    std::unique_ptr<XInput> input_;
    QTemporaryDir folder_;
    QByteArray base_; // a settings base folder (XDG_CONFIG_HOME) of the test's own
    QByteArray path_; // its VESKORA.ini

    QList<Variable> configHome() const { return {{"XDG_CONFIG_HOME", base_}}; }

    // The run's main window, given the keyboard; 0 when it does not show.
    Window mainWindow() {
        Window window = 0;
        if (QTest::qWaitFor([&] { return (window = input_->findWindow(mainWindowSize)) != 0; },
                            30000)) {
            input_->focus(window);
            QTest::qWait(300);
        }
        return window;
    }

    // OFF as the operator gives it from the keyboard: Shift+F12.
    void pressOff(Window window) {
        input_->focus(window);
        input_->keyDown(XK_Shift_L);
        input_->keyDown(XK_F12);
        input_->keyUp(XK_F12);
        input_->keyUp(XK_Shift_L);
    }

    // A top-level window besides the main window and the dialogs: the
    // program's box.
    bool boxShown() {
        return QTest::qWaitFor(
            [&] {
                for (const Window window : input_->windows()) {
                    XWindowAttributes attributes;
                    XGetWindowAttributes(input_->display(), window, &attributes);
                    const QSize size(attributes.width, attributes.height);
                    if (size != mainWindowSize && size != channelDialogSize) {
                        return true;
                    }
                }
                return false;
            },
            20000);
    }

    // Whether the program can run as an unprivileged user here: as root,
    // from a folder other users may enter.
    static bool nobodyCanRun() {
        if (::geteuid() != 0) {
            return false;
        }
        QProcess probe;
        probe.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=%1").arg(nobody),
                     QStringLiteral("--regid=%1").arg(nobody), QStringLiteral("--clear-groups"),
                     QStringLiteral(ZELVAR_PROGRAM), QStringLiteral("--version")});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }

    // Lets an unprivileged user into the test's folders.
    void openToEveryone() {
        QVERIFY(::chmod(QFile::encodeName(folder_.path()).constData(), 0755) == 0);
    }

    // Lets an unprivileged user in and makes the settings folders its own.
    void giveSettingsFoldersToNobody() {
        openToEveryone();
        QVERIFY(::chown(base_.constData(), nobody, nobody) == 0);
        QVERIFY(::chown((base_ + "/zelvar").constData(), nobody, nobody) == 0);
    }

private slots:
    void initTestCase() {
        if (server_.display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        input_ = std::make_unique<XInput>(server_.display());
        QVERIFY(input_->isOpen());
    }

    void init() {
        QVERIFY(folder_.isValid());
        base_ = QFile::encodeName(folder_.path()) + "/config";
        QDir(folder_.path() + QStringLiteral("/config")).removeRecursively();
        QVERIFY(makeFolder(base_));
        QVERIFY(makeFolder(base_ + "/zelvar"));
        path_ = base_ + "/zelvar/VESKORA.ini";
    }

    void cleanupTestCase() { input_.reset(); }

    // "Björn" as a machine set up in Latin-1 names it: the ö one byte that
    // is not UTF-8. The settings there are read and saved there, nowhere else.
    void aFolderNamedInAnotherEncodingIsUsedAsItIs_data() {
        QTest::addColumn<bool>("throughHome"); // HOME holds it, XDG_CONFIG_HOME is unset
        QTest::newRow("XDG_CONFIG_HOME") << false;
        QTest::newRow("HOME") << true;
    }

    void aFolderNamedInAnotherEncodingIsUsedAsItIs() {
        QFETCH(bool, throughHome);
        QTemporaryDir place;
        // QDir cannot name what is in it: rm takes it away.
        const auto removeAll = qScopeGuard([&place] {
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), place.path()});
        });
        const QByteArray named = QFile::encodeName(place.path()) + "/Bj\xF6rn";
        const QByteArray base = throughHome ? named + "/.config" : named;
        QVERIFY(makeFolder(named));
        if (throughHome) {
            QVERIFY(makeFolder(base));
        }
        QVERIFY(makeFolder(base + "/zelvar"));
        const QByteArray settings = base + "/zelvar/VESKORA.ini";
        writeFile(settings, "[START]\nFREQTIME=27300\n");
        const QList<Variable> variables =
            throughHome ? QList<Variable>{{"HOME", named}, {"XDG_CONFIG_HOME", QByteArray()}}
                        : QList<Variable>{{"XDG_CONFIG_HOME", named}};

        Run run(server_.display(), variables);
        QVERIFY2(run.waitFor("radio: receiving 27300 kHz"), run.said.constData());
        QVERIFY(::access((settings + ".lock").constData(), F_OK) == 0);
        const Window window = mainWindow();
        QVERIFY(window != 0);
        pressOff(window);
        QCOMPARE(run.finish(), 0);

        const QByteArray saved = readBytes(settings);
        QVERIFY2(saved.startsWith("[START]\nFREQTIME=27300\n"), saved.constData());
        QVERIFY(saved.contains("R16=27220\n"));
        QVERIFY(::access((settings + ".lock").constData(), F_OK) != 0);
        // Nothing made in a folder named after the text the bytes would decode to.
        for (const QString& entry :
             QDir(folder_.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QVERIFY2(!QFile::encodeName(entry).contains("\xEF\xBF\xBD"), qPrintable(entry));
        }
    }

    // What stands at the lock's place is said as what it is, at once, and
    // left for the operator; the settings file is untouched.
    void whatStandsWhereTheLockGoesIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << "fifo"
                                << "is a FIFO (a named pipe), not a lock file; remove it";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a lock file; remove it";
        QTest::newRow("a dangling link")
            << "dangling"
            << "is a link to /nonexistent/lock, which does not exist; remove it";
        QTest::newRow("a lock the user may not read")
            << "unreadable"
            << "cannot be read (Permission denied), so whether another program holds it cannot "
               "be told; if no ZELVAR runs on these settings, remove it";
    }

    void whatStandsWhereTheLockGoesIsNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QByteArray lock = path_ + ".lock";
        const QByteArray settings = "[START]\nFREQTIME=27300\n";
        writeFile(path_, settings);
        const bool asNobody = kind == QLatin1String("unreadable");
        if (asNobody) {
            if (!nobodyCanRun()) {
                QSKIP(needsNobody);
            }
            giveSettingsFoldersToNobody();
            // Left by a run as root; its process has long ended.
            writeFile(lock, lockText(999999999, "zelvar"));
            QVERIFY(::chmod(lock.constData(), 0600) == 0);
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(lock.constData(), 0644) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(makeFolder(lock));
        } else {
            QVERIFY(::symlink("/nonexistent/lock", lock.constData()) == 0);
        }

        Run run(server_.display(), configHome(), {}, asNobody, Run::Shown::Offscreen);
        QCOMPARE(run.finish(), 2);
        const QString errors = QString::fromUtf8(run.said);
        QVERIFY2(errors.startsWith(QStringLiteral("zelvar: cannot lock the settings file %1: ")
                                       .arg(QFile::decodeName(path_))),
                 qPrintable(errors));
        QVERIFY2(errors.contains(said), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("in use")), qPrintable(errors));
        QCOMPARE(readBytes(path_), settings);
        struct stat entry {};
        QVERIFY(::lstat(lock.constData(), &entry) == 0);
    }

    // A folder that takes no new file (one the user may not write) runs the
    // program unlocked, and says why with the system's reason.
    void aLockThatCannotBeMadeGivesTheSystemsReason() {
        if (!nobodyCanRun()) {
            QSKIP(needsNobody);
        }
        openToEveryone();
        writeFile(path_, "[START]\nFREQTIME=27300\n");
        Run run(server_.display(), configHome(), {}, true);
        QVERIFY2(run.waitFor("radio: receiving 27300 kHz"), run.said.constData());
        QVERIFY2(run.said.contains(QStringLiteral("zelvar: warning: cannot lock the settings file "
                                                  "%1: %1.lock cannot be made: Permission denied")
                                       .arg(QFile::decodeName(path_))
                                       .toUtf8()),
                 run.said.constData());
        QCOMPARE(run.end(), 0);
    }

    // A lock whose number a run of the same program on other settings has
    // now is no lock of that run: it holds no flock on it.
    void aStaleLockWhoseNumberAnotherRunHasIsTakenOver() {
        QTemporaryDir other;
        Run first(server_.display(), {{"XDG_CONFIG_HOME", QFile::encodeName(other.path())}});
        QVERIFY2(first.running(), first.said.constData());
        writeFile(path_ + ".lock", lockText(first.pid(), "zelvar"));

        Run second(server_.display(), configHome());
        QVERIFY2(second.running(), second.said.constData());
        QCOMPARE(readBytes(path_ + ".lock").split('\n').front().toLongLong(), second.pid());
        QCOMPARE(second.end(), 0);
        QCOMPARE(first.end(), 0);
    }

    // Two settings folders whose VESKORA.ini link to one file are one
    // settings file: the second run is refused, not the last OFF the winner.
    void foldersLinkingToOneFileShareItsLock() {
        const QByteArray shared = QFile::encodeName(folder_.path()) + "/station.ini";
        writeFile(shared, "[START]\nFREQTIME=27300\n");
        QVERIFY(::symlink(shared.constData(), path_.constData()) == 0);
        QTemporaryDir other;
        const QByteArray otherBase = QFile::encodeName(other.path());
        QVERIFY(makeFolder(otherBase + "/zelvar"));
        QVERIFY(::symlink(shared.constData(), (otherBase + "/zelvar/VESKORA.ini").constData()) ==
                0);

        Run first(server_.display(), configHome());
        QVERIFY2(first.running(), first.said.constData());
        QVERIFY(::access((shared + ".lock").constData(), F_OK) == 0);
        Run second(server_.display(), {{"XDG_CONFIG_HOME", otherBase}}, {}, false,
                   Run::Shown::Offscreen);
        QCOMPARE(second.finish(), 2);
        QVERIFY2(second.said.contains(
                     QStringLiteral("is in use by process %1 (zelvar)").arg(first.pid()).toUtf8()),
                 second.said.constData());
        QCOMPARE(first.end(), 0);
    }

    // A settings file that is there but cannot be read is said at once, on
    // standard error and in the window, with the system's reason; the run
    // goes on on the defaults, and OFF leaves the file as it is.
    void anUnreadableSettingsFileIsSaidAtStartAndKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file the user may not read") << "unreadable"
                                                      << "Permission denied";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder, not a file";
        QTest::newRow("a FIFO") << "fifo"
                                << "it is a FIFO (a named pipe), not a file";
    }

    void anUnreadableSettingsFileIsSaidAtStartAndKept() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray settings = "[START]\nFREQTIME=27300\n";
        const bool asNobody = kind == QLatin1String("unreadable");
        if (asNobody) {
            if (!nobodyCanRun()) {
                QSKIP(needsNobody);
            }
            giveSettingsFoldersToNobody();
            writeFile(path_, settings);
            QVERIFY(::chmod(path_.constData(), 0600) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(makeFolder(path_));
        } else {
            QVERIFY(::mkfifo(path_.constData(), 0644) == 0);
        }

        Run run(server_.display(), configHome(), {}, asNobody);
        QVERIFY2(run.waitFor("radio: receiving 27200 kHz"), run.said.constData());
        QVERIFY2(run.said.contains(QStringLiteral("zelvar: warning: the settings file %1 cannot "
                                                  "be read (%2): ZELVAR runs on the defaults")
                                       .arg(QFile::decodeName(path_), reason)
                                       .toUtf8()),
                 run.said.constData());
        const Window window = mainWindow();
        QVERIFY(window != 0);
        QVERIFY(boxShown());

        // OFF is refused, and the run goes on.
        pressOff(window);
        QVERIFY(!run.process.waitForFinished(3000));
        QCOMPARE(run.end(), 0);
        if (asNobody) {
            QCOMPARE(readBytes(path_), settings);
        }
        struct stat entry {};
        QVERIFY(::lstat(path_.constData(), &entry) == 0);
        QCOMPARE(S_ISDIR(entry.st_mode), kind == QLatin1String("folder"));
        QCOMPARE(S_ISFIFO(entry.st_mode), kind == QLatin1String("fifo"));
    }

    // The main display shows a name of 3000 characters cut at 2047; OFF
    // saves what was read, not the line the file held.
    void aNameLongerThanIsReadIsSavedAsRead() {
        writeFile(path_, "[MEMO]\nM1=" + QByteArray(3000, 'n') + "\n");
        Run run(server_.display(), configHome());
        QVERIFY2(run.running(), run.said.constData());
        const Window window = mainWindow();
        QVERIFY(window != 0);
        pressOff(window);
        QCOMPARE(run.finish(), 0);
        QVERIFY2(readBytes(path_).startsWith("[MEMO]\nM1=" + QByteArray(2047, 'n') + "\n"),
                 readBytes(path_).left(60).constData());
    }

    // A UTF-8 file with Cyrillic names, and one byte of Windows-1251 in a
    // comment: the channel dialog's OK without an edit keeps every name (as
    // the dialog stores a name: seven characters, padded with blanks) and
    // the comment byte for byte.
    void aCommentInAnotherEncodingLeavesTheNamesAsTheyAre() {
        const QByteArray comment = "; \xC4\xEE\xEC \xED\xE0 \xE4\xE0\xF7\xE5"; // Windows-1251
        const QStringList names{QString::fromUtf8("Дом"),     QString::fromUtf8("Лесхоз"),
                                QString::fromUtf8("Река"),    QString::fromUtf8("Поле"),
                                QString::fromUtf8("Дача"),    QString::fromUtf8("Гараж"),
                                QString::fromUtf8("Станция"), QString::fromUtf8("Мост")};
        QByteArray file = comment + "\n[MEMO]\n";
        for (int k = 1; k <= 8; ++k) {
            file += "M" + QByteArray::number(k) + "=" + names[k - 1].toUtf8() + "\n";
        }
        writeFile(path_, file);
        const uint16_t port = programRun::freePort();
        Run run(server_.display(), configHome(), {QStringLiteral("--rigctl-port=%1").arg(port)});
        QVERIFY2(run.running(), run.said.constData());
        QTcpSocket remote;
        remote.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(remote.waitForConnected(10000));
        remote.write("E 3\n"); // memory mode, where the display opens the channel dialog
        QVERIFY(remote.waitForReadyRead(10000));
        QCOMPARE(remote.readAll(), QByteArray("RPRT 0\n"));

        const Window window = mainWindow();
        QVERIFY(window != 0);
        input_->click(input_->onScreen(window, displayPlace));
        Window dialog = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = input_->findWindow(channelDialogSize)) != 0, 20000);
        QTest::qWait(2000); // filled a second after it was made
        input_->click(input_->onScreen(dialog, okButtonPlace));
        QTRY_VERIFY_WITH_TIMEOUT(readBytes(path_).contains("R16="), 20000);
        QCOMPARE(run.end(), 0);

        const QByteArray saved = readBytes(path_);
        QVERIFY2(saved.startsWith(comment + "\n[MEMO]\n"), saved.constData());
        // Nobody edited them: each name is written back as it was read.
        for (int k = 1; k <= 8; ++k) {
            QVERIFY2(
                saved.contains("\nM" + QByteArray::number(k) + "=" + names[k - 1].toUtf8() + "\n"),
                saved.constData());
        }
    }

    // A large file's text goes back to the system once it has been read.
    void aLargeFileLeavesNoMemoryBehind() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine: what is resident tells "
              "nothing of what the load gave back");
#endif
        writeFile(path_, "[START]\nFREQTIME=27300\n");
        qint64 small = 0;
        {
            Run run(server_.display(), configHome());
            QVERIFY2(run.running(), run.said.constData());
            QTest::qWait(1000);
            small = residentKb(run.pid());
            QCOMPARE(run.end(), 0);
        }
        // 50 MB of the operator's notes, as comment lines a thousand bytes long.
        const QByteArray note = "; " + QByteArray(1000, 'x') + "\n";
        QByteArray notes;
        notes.reserve(50 * 1024 * 1024 + note.size());
        while (notes.size() < 50 * 1024 * 1024) {
            notes += note;
        }
        writeFile(path_, "[START]\nFREQTIME=27300\n" + notes);
        notes.clear();
        Run run(server_.display(), configHome());
        QVERIFY2(run.waitFor("radio: receiving 27300 kHz"), run.said.constData());
        QTest::qWait(1000);
        const qint64 large = residentKb(run.pid());
        QCOMPARE(run.end(), 0);
        QVERIFY2(
            large - small < 25 * 1024,
            qPrintable(
                QStringLiteral("%1 kB resident, %2 kB with a small file").arg(large).arg(small)));
    }

    // Without a session bus, nothing the run started is left once it has
    // ended: no dbus-launch, no dbus-daemon on the X display.
    void noSessionBusOutlivesTheRun() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty()) {
            QSKIP("needs dbus-launch (Debian: dbus-x11), which libdbus starts a bus with");
        }
        // Whatever else carries this display's name (a process some other
        // program left from an earlier server of that number) is not the run's.
        const QList<qint64> before = processesOn(server_.display());
        QTemporaryDir runtime; // a user's runtime folder without the user's bus
        Run run(server_.display(),
                configHome() +
                    QList<Variable>{{"DBUS_SESSION_BUS_ADDRESS", {}},
                                    {"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())}});
        QVERIFY2(run.running(), run.said.constData());
        QVERIFY(mainWindow() != 0);
        QCOMPARE(run.end(), 0);
        QTest::qWait(2000);
        QList<qint64> left = processesOn(server_.display());
        left.removeIf([&before](qint64 pid) { return before.contains(pid); });
        QStringList named;
        for (const qint64 pid : left) {
            named << QString::fromLocal8Bit(
                readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' '));
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        }
        QVERIFY2(left.isEmpty(), qPrintable(named.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(SettingsEdgesTest)
#include "settingsEdgesTest.moc"
