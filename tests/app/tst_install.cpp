/*
 * Checks installation and Debian packaging by running external tools against the build tree given
 * at build time. The first test installs into a temporary prefix, looks for each expected file,
 * validates the desktop entry and the AppStream metadata, and runs the installed binary. The
 * second builds a .deb with cpack, reads its dependencies, compares its files with a fresh install
 * under /usr and runs lintian on it. Every tool goes through run(), which merges the output
 * channels and waits up to four minutes.
 */
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

// Returns exit code -1 with no output when the program cannot start or does not finish within
// 240000 ms; a crash keeps the output but also gives -1.
Run run(const QString& program, const QStringList& arguments, const QString& folder = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(240000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    // Hidden files are included and the list is sorted, so two trees compare equal whatever order
    // the iterator walks them in.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

const QString appId = QStringLiteral("org.quillmoor.Kestrune");

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installPutsEveryFileInPlace();
    void packageHoldsTheSameFilesAndNamesItsDependencies();
};

void TestInstall::installPutsEveryFileInPlace() {
    QTemporaryDir prefix;
    // Installs into a temporary prefix, which is removed when the test ends.
    const Run install =
        run(QStringLiteral("cmake"), {"--install", KESTRUNE_BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    const QDir root(prefix.path());
    QStringList expected = {
        "bin/kestrune",
        "libexec/kestrune/kestrune-displayguard",
        "share/doc/kestrune/copyright",
        "share/doc/kestrune/changelog.gz",
        "share/doc/kestrune/manual/index.ja.html",
        "share/doc/kestrune/manual/index.en.html",
        "share/icons/hicolor/scalable/apps/" + appId + ".svg",
        "share/applications/" + appId + ".desktop",
        "share/metainfo/" + appId + ".metainfo.xml",
        "share/mime/packages/kestrune-playlist.xml",
        "share/man/man1/kestrune.1.gz",
    };
    // One PNG per size, with the size written twice: 48 gives 48x48.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
    for (const QString& file : expected)
        QVERIFY2(root.exists(file), qPrintable(file));

    const Run desktop = run(QStringLiteral("desktop-file-validate"),
                            {root.filePath("share/applications/" + appId + ".desktop")});
    // Output of any kind fails the check as well as a non-zero exit code, so hints that leave the
    // exit code at zero fail it too.
    QVERIFY2(desktop.exitCode == 0 && desktop.output.trimmed().isEmpty(),
             qPrintable(desktop.output));
    const Run metainfo =
        run(QStringLiteral("appstreamcli"),
            {"validate", "--no-net", root.filePath("share/metainfo/" + appId + ".metainfo.xml")});
    QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.output));

    const Run version = run(root.filePath("bin/kestrune"), {"--version"});
    QCOMPARE(version.exitCode, 0);
    // Exact text, trailing newline included.
    QCOMPARE(version.output, QStringLiteral("Kestrune %1\n").arg(KESTRUNE_VERSION));
    const Run help = run(root.filePath("bin/kestrune"), {"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.output.startsWith(QStringLiteral("Usage: kestrune [--] [FILE]")));
}

void TestInstall::packageHoldsTheSameFilesAndNamesItsDependencies() {
    QTemporaryDir work;
    const Run package =
        run(QStringLiteral("cpack"),
            {"-G", "DEB", "--config", KESTRUNE_BUILD_DIR "/CPackConfig.cmake", "-B", work.path()});
    QVERIFY2(package.exitCode == 0, qPrintable(package.output));
    const QStringList debs = QDir(work.path()).entryList({"kestrune_*.deb"}, QDir::Files);
    // Exactly one package may come out of the run.
    QCOMPARE(debs.size(), 1);
    const QString deb = work.filePath(debs.constFirst());

    const Run info = run(QStringLiteral("dpkg-deb"), {"--info", deb});
    QCOMPARE(info.exitCode, 0);
    // Each dependency is matched as a substring of the control information.
    for (const char* dependency : {"libqt6widgets6", "libgstreamer1.0-0", "libxrandr2",
                                   "libasound2", "gstreamer1.0-plugins-good", "gstreamer1.0-libav",
                                   "qt6-qpa-plugins", "fonts-ipafont-gothic"})
        QVERIFY2(info.output.contains(QLatin1String(dependency)), dependency);

    const QString unpacked = work.filePath(QStringLiteral("unpacked"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"-x", deb, unpacked}).exitCode, 0);
    QTemporaryDir prefix;
    // Installed under /usr inside a second prefix so the layout matches the package's, and the
    // sorted lists can be compared as they are.
    QCOMPARE(run(QStringLiteral("cmake"),
                 {"--install", KESTRUNE_BUILD_DIR, "--prefix", prefix.path() + "/usr"})
                 .exitCode,
             0);
    QCOMPARE(filesBelow(unpacked), filesBelow(prefix.path()));

    // Debian's own checks find no error and no warning.
    const Run lintian =
        run(QStringLiteral("lintian"), {"--allow-root", "--tag-display-limit", "0", deb});
    QStringList problems;
    for (const QString& line : lintian.output.split(QLatin1Char('\n'))) {
        // Lines starting "E: " or "W: " are errors and warnings; other tags pass.
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            problems << line;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Runs the slots without a GUI application, as no widgets are made.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
