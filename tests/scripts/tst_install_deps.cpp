// scripts/install-deps with stand-ins for apt-get, dpkg-query and sudo first on PATH: what it asks
// apt-get, and how it waits while the desktop's automatic updates hold the package manager's locks.

#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using vx::test::writeProgram;

class TestInstallDeps : public QObject {
    Q_OBJECT

private slots:
    // Each call of apt-get answers with the next reply of the table ("exit code: message"); the script's
    // calls and its end are compared.
    void waitsForTheLocksOnly_data() {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("calls"); // the subcommand of each call
        QTest::addColumn<bool>("succeeds");
        const QString listsLock = u"100:E: Could not get lock /var/lib/apt/lists/lock. It is held by process "
                                  u"812 (apt-get)"_qs;
        const QString archivesLock = u"100:E: Could not get lock /var/cache/apt/archives/lock. It is held by "
                                     u"process 812 (unattended-upgr)"_qs;
        QTest::addRow("free") << QStringList{u"0:"_qs, u"0:"_qs} << QStringList{u"update"_qs, u"install"_qs}
                              << true;
        QTest::addRow("the lists' lock held by the automatic updates, then free")
            << QStringList{listsLock, u"0:"_qs, u"0:"_qs}
            << QStringList{u"update"_qs, u"update"_qs, u"install"_qs} << true;
        QTest::addRow("the downloads' lock held while installing, then free")
            << QStringList{u"0:"_qs, archivesLock, u"0:"_qs}
            << QStringList{u"update"_qs, u"install"_qs, u"install"_qs} << true;
        QTest::addRow("another failure ends the script at once")
            << QStringList{u"100:E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease"_qs}
            << QStringList{u"update"_qs} << false;
    }
    void waitsForTheLocksOnly() {
        QFETCH(QStringList, replies);
        QFETCH(QStringList, calls);
        QFETCH(bool, succeeds);
        QTemporaryDir dir;
        const QString bin = dir.filePath(u"bin"_qs);
        QVERIFY(QDir().mkpath(bin));
        QFile answers(dir.filePath(u"replies"_qs));
        QVERIFY(answers.open(QIODevice::WriteOnly));
        answers.write(replies.join(u'\n').toUtf8() + '\n');
        answers.close();
        // apt-get notes its arguments and answers with the next reply; every package counts as missing;
        // sudo runs what it is given.
        QVERIFY(writeProgram(bin + u"/apt-get"_qs, "#!/bin/bash\n"
                                                   "echo \"$LANGUAGE $*\" >>\"$STUB_DIR/calls\"\n"
                                                   "reply=$(head -n 1 \"$STUB_DIR/replies\")\n"
                                                   "sed -i 1d \"$STUB_DIR/replies\"\n"
                                                   "echo \"${reply#*:}\" >&2\n"
                                                   "exit \"${reply%%:*}\"\n"));
        QVERIFY(writeProgram(bin + u"/dpkg-query"_qs, "#!/bin/sh\nexit 1\n"));
        QVERIFY(writeProgram(bin + u"/sudo"_qs, "#!/bin/sh\nexec \"$@\"\n"));

        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_qs, bin + u':' + environment.value(u"PATH"_qs));
        environment.insert(u"STUB_DIR"_qs, dir.path());
        environment.insert(u"LANGUAGE"_qs, u"de"_qs); // the user's language: apt-get is asked in English
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(u"bash"_qs, {QStringLiteral(VX_INSTALL_DEPS)});
        QVERIFY(script.waitForFinished(60000));
        const QString output = QString::fromUtf8(script.readAll());
        QVERIFY2((script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0) == succeeds,
                 qPrintable(output));

        QFile called(dir.filePath(u"calls"_qs));
        QVERIFY(called.open(QIODevice::ReadOnly));
        QStringList subcommands;
        for (const QString& line : QString::fromUtf8(called.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            QCOMPARE(words.value(0), u"en"_qs);
            // apt-get itself waits for dpkg's lock, as long as the script would.
            QCOMPARE(words.value(1), u"-o"_qs);
            QVERIFY2(words.value(2).startsWith(u"DPkg::Lock::Timeout="_qs) &&
                         words.value(2).section(u'=', 1).toInt() > 600,
                     qPrintable(line));
            subcommands << words.value(3);
        }
        QCOMPARE(subcommands, calls);
        QCOMPARE(output.count(u"the package manager is busy"_qs), calls.size() - (succeeds ? 2 : 1));
    }
};

QTEST_GUILESS_MAIN(TestInstallDeps)
#include "tst_install_deps.moc"
