/*
 * Tests the settings store against an INI file in a TestEnvironment. LoadSettings fills the global
 * PlayerSettings and writes any missing default to the file; SaveOptionSettings and SaveErrorFlag
 * write separate parts, and LoadMeterSettings and SaveMeterSettings handle the two meter values.
 * Bad values and unreadable files surface as SettingsKeyError, which failureOf turns into the
 * message text, and the file must be left byte for byte. When the file cannot be written, the
 * values are still used, one OK box is shown through the modal helpers and later saves fail
 * without a word. AsAUser drops CAP_DAC_OVERRIDE so that a read-only folder stays read-only even
 * under root.
 */
#include "core/settingsstore.h"
#include "platform/settingskey.h"
#include "support/filesizelimit.h"
#include "support/modal.h"
#include "support/modalguard.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every value but ShrinkLarge and the loudness and meter values; a file holding exactly these is
// completed with ShrinkLarge=0.
const QByteArray allFourteen = "[General]\nWinShowX=0\nWinShowY=0\nWinSizeX=640\nWinSizeY=480\n"
                               "MovieShowX=0\nMovieShowY=0\nMovieSizeX=640\nMovieSizeY=480\n"
                               "MovieAuto=1\nKeyWait=0\nAfterKey=0\nDirectDrawUse=1\nErrorFlag=0\n"
                               "Play32=0\n";

QString storedValue(const TestEnvironment& env, const char* name) {
    // A fresh QSettings reads what is on disk now; a missing key gives an empty string.
    QSettings file(env.settingsFile(), QSettings::IniFormat);
    return file.value(QLatin1String(name)).toString();
}

// Runs the operation and returns the failure's text, or an empty string when it succeeded.
template <typename F> QString failureOf(F operation) {
    try {
        operation();
    } catch (const SettingsKeyError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Takes from this thread, for its lifetime, the power to write where the permissions forbid it,
// which the administrator has and a user lacks.
class AsAUser {
public:
    AsAUser() {
        // The thread's capabilities are kept in saved_; the copy clears CAP_DAC_OVERRIDE, which
        // lies in the first data word, from the effective set only.
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lessened[2] = {saved_[0], saved_[1]};
        lessened[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        // The permitted set still holds the capability, which lets the destructor raise the
        // effective set back to saved_.
        syscall(SYS_capset, &header_, lessened);
    }
    ~AsAUser() { syscall(SYS_capset, &header_, saved_); }

private:
    // Version 3 uses two data words for the capability bits; pid 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunWritesEveryDefault();
    void partialFileIsCompletedWithoutTouchingStoredValues();
    void fileOfFourteenValuesGetsShrinkLargeOff();
    void storedNumbersLoadAsStored_data();
    void storedNumbersLoadAsStored();
    void booleanStoredAsTwoIsTrueAndStoredBackAsOne();
    void badValueStopsTheLoadAndLeavesTheFile_data();
    void badValueStopsTheLoadAndLeavesTheFile();
    void unusableFileIsReportedAndNeverReplaced_data();
    void unusableFileIsReportedAndNeverReplaced();
    void byteOrderMarkIsRead_data();
    void byteOrderMarkIsRead();
    void settingsThatCannotBeSavedAreUsedAndToldOnce_data();
    void settingsThatCannotBeSavedAreUsedAndToldOnce();
    void settingsFileThatIsAFolderIsRefused();
    void optionSaveWritesPlacementAndSwitchesButNotTheMask();
    void meterValuesLoadOnlyFromAnExistingKey();
    void meterValuesAreStored();
    void loudnessValuesLoadAndAreStored();
};

void TestSettings::firstRunWritesEveryDefault() {
    TestEnvironment env;
    PlayerSettings.WinSizeX = 1; // proves the load really sets every field
    LoadSettings();
    const TPlayerSettings defaults;
    QCOMPARE(PlayerSettings.WinSizeX, 640);
    QCOMPARE(PlayerSettings.MovieAuto, defaults.MovieAuto);
    // Seventeen keys, the fourteen plus ShrinkLarge and the two loudness values, each written with
    // its default.
    const std::pair<const char*, const char*> expected[] = {
        {"WinShowX", "0"},     {"WinShowY", "0"},         {"WinSizeX", "640"},
        {"WinSizeY", "480"},   {"MovieShowX", "0"},       {"MovieShowY", "0"},
        {"MovieSizeX", "640"}, {"MovieSizeY", "480"},     {"MovieAuto", "1"},
        {"KeyWait", "0"},      {"AfterKey", "0"},         {"DirectDrawUse", "1"},
        {"ErrorFlag", "0"},    {"Play32", "0"},           {"ShrinkLarge", "0"},
        {"LoudnessNorm", "0"}, {"LoudnessTarget", "-23"},
    };
    for (const auto& [name, value] : expected)
        QCOMPARE(storedValue(env, name), QLatin1String(value));
    // The meter's two values are not among them.
    QVERIFY(storedValue(env, "Interval").isEmpty());
}

void TestSettings::partialFileIsCompletedWithoutTouchingStoredValues() {
    TestEnvironment env;
    // Values already stored stay as they are, both in memory and on disk; the missing ones get
    // defaults in both places.
    env.writeSettings("[General]\nWinSizeX=800\nKeyWait=1\nErrorFlag=5\n");
    LoadSettings();
    QCOMPARE(PlayerSettings.WinSizeX, 800);
    QCOMPARE(PlayerSettings.KeyWait, true);
    QCOMPARE(PlayerSettings.ErrorFlag, 5u);
    QCOMPARE(PlayerSettings.WinSizeY, 480);
    QCOMPARE(storedValue(env, "WinSizeX"), QStringLiteral("800"));
    QCOMPARE(storedValue(env, "ErrorFlag"), QStringLiteral("5"));
    QCOMPARE(storedValue(env, "WinSizeY"), QStringLiteral("480"));
    QCOMPARE(storedValue(env, "Play32"), QStringLiteral("0"));
    QCOMPARE(storedValue(env, "ShrinkLarge"), QStringLiteral("0"));
}

void TestSettings::fileOfFourteenValuesGetsShrinkLargeOff() {
    {
        TestEnvironment env;
        // Set to true before the load, so reading false afterwards proves that the fourteen-value
        // rule set it.
        PlayerSettings.ShrinkLarge = true;
        env.writeSettings(allFourteen);
        LoadSettings();
        QCOMPARE(PlayerSettings.ShrinkLarge, false);
        QCOMPARE(storedValue(env, "ShrinkLarge"), QStringLiteral("0"));
    }
    // A file of its own: rewritten at once to the same size, the file above could be taken for
    // the one Qt has read already.
    TestEnvironment env;
    // A file with a fifteenth line, ShrinkLarge=1, keeps that stored value.
    env.writeSettings(allFourteen + "ShrinkLarge=1\n");
    LoadSettings();
    QCOMPARE(PlayerSettings.ShrinkLarge, true);
}

void TestSettings::storedNumbersLoadAsStored_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("winShowX");
    QTest::newRow("negative") << QByteArray("-100") << -100;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // -2147483647 - 1 forms the smallest int without writing a literal that is out of range.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
}

void TestSettings::storedNumbersLoadAsStored() {
    QFETCH(QByteArray, stored);
    QFETCH(int, winShowX);
    TestEnvironment env;
    env.writeSettings("[General]\nWinShowX=" + stored + "\n");
    LoadSettings();
    QCOMPARE(PlayerSettings.WinShowX, winShowX);
}

void TestSettings::booleanStoredAsTwoIsTrueAndStoredBackAsOne() {
    TestEnvironment env;
    env.writeSettings("[General]\nKeyWait=2\nMovieAuto=0\n");
    LoadSettings();
    // Any nonzero stored value reads as true. The load leaves "2" in the file, and only a save
    // writes it back as "1".
    QCOMPARE(PlayerSettings.KeyWait, true);
    QCOMPARE(PlayerSettings.MovieAuto, false);
    QCOMPARE(storedValue(env, "KeyWait"), QStringLiteral("2"));
    SaveOptionSettings();
    QCOMPARE(storedValue(env, "KeyWait"), QStringLiteral("1"));
}

void TestSettings::badValueStopsTheLoadAndLeavesTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("meter");
    // All fourteen values with one line replaced.
    const auto withLine = [](const QByteArray& line) {
        QByteArray file = allFourteen;
        const QByteArray key = line.left(line.indexOf('=') + 1);
        const qsizetype at = file.indexOf("\n" + key) + 1;
        return file.replace(at, file.indexOf('\n', at) - at, line);
    };
    QTest::newRow("text") << withLine("WinSizeX=abc") << "WinSizeX" << false;
    QTest::newRow("beyond 32 bits") << withLine("MovieSizeY=2147483648") << "MovieSizeY" << false;
    QTest::newRow("list") << withLine("Play32=1,2") << "Play32" << false;
    // ShrinkLarge is not among the fourteen, so its bad line is appended instead of replaced.
    QTest::newRow("shrink as text") << allFourteen + "ShrinkLarge=on\n"
                                    << "ShrinkLarge" << false;
    QTest::newRow("empty") << withLine("ErrorFlag=") << "ErrorFlag" << false;
    // Values are missing before and after the bad one: no default may be written either.
    QTest::newRow("comment, missing values")
        << QByteArray("; set by hand\n[General]\nWinSizeY=480\nWinSizeX=abc\n") << "WinSizeX"
        << false;
    // The meter load fails on Interval, and no Volflag default is written either.
    QTest::newRow("meter, missing Volflag")
        << QByteArray("; meter\n[General]\nInterval=fast\n") << "Interval" << true;
}

void TestSettings::badValueStopsTheLoadAndLeavesTheFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, named);
    QFETCH(bool, meter);
    TestEnvironment env;
    env.writeSettings(file);

    const QString failure = failureOf([meter] {
        if (meter) {
            int32_t interval = 0;
            bool volflag = false;
            LoadMeterSettings(interval, volflag);
        } else {
            LoadSettings();
        }
    });
    // The message must name the offending key in single quotes.
    QVERIFY2(failure.contains(QLatin1Char('\'') + named + QLatin1Char('\'')), qPrintable(failure));
    // Nothing was written before or after the bad value.
    QCOMPARE(env.readSettings(), file);
}

void TestSettings::unusableFileIsReportedAndNeverReplaced_data() {
    QTest::addColumn<QByteArray>("content");
    // Both contents break the file's syntax; the message must name the file's path.
    QTest::newRow("unterminated section") << QByteArray("[General\nWinSizeX=800\n");
    QTest::newRow("line without value") << QByteArray("[General]\nWinSizeX\nWinSizeY=300\n");
}

void TestSettings::unusableFileIsReportedAndNeverReplaced() {
    QFETCH(QByteArray, content);
    TestEnvironment env;
    env.writeSettings(content);
    const QString failure = failureOf([] { LoadSettings(); });
    QVERIFY2(failure.contains(env.settingsFile()), qPrintable(failure));
    QCOMPARE(env.readSettings(), content);
    // A save after the failed load throws as well and leaves the file unchanged.
    QVERIFY(!failureOf([] { SaveOptionSettings(); }).isEmpty());
    QCOMPARE(env.readSettings(), content);
}

void TestSettings::byteOrderMarkIsRead_data() {
    QTest::addColumn<QByteArray>("file");
    // A UTF-8 byte order mark is skipped, whether a section or a key follows it; keys without a
    // section header still load.
    QTest::newRow("before the section") << QByteArray("\xEF\xBB\xBF[General]\nWinSizeX=800\n");
    QTest::newRow("before a value") << QByteArray("\xEF\xBB\xBFWinSizeX=800\nKeyWait=1\n");
}

void TestSettings::byteOrderMarkIsRead() {
    QFETCH(QByteArray, file);
    TestEnvironment env;
    env.writeSettings(file);
    LoadSettings();
    QCOMPARE(PlayerSettings.WinSizeX, 800);
    QCOMPARE(PlayerSettings.WinSizeY, 480);
    QCOMPARE(storedValue(env, "WinSizeX"), QStringLiteral("800"));
    QCOMPARE(storedValue(env, "Play32"), QStringLiteral("0"));
}

void TestSettings::settingsThatCannotBeSavedAreUsedAndToldOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("folder cannot be made") << "blocked";
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("disk full") << "full";
}

void TestSettings::settingsThatCannotBeSavedAreUsedAndToldOnce() {
    QFETCH(QString, how);
    TestEnvironment env;
    const QString folder = env.configHome() + QStringLiteral("/Quillmoor");
    const QByteArray partial = "[General]\nWinSizeX=800\nKeyWait=1\n";
    if (how == QLatin1String("blocked")) {
        // A plain file where the settings folder should be: neither it nor the file can be made.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        env.writeSettings(partial);
    }
    // Gives the owner back read, write and search rights on the folder when the test ends,
    // whatever path it took.
    const auto writable = qScopeGuard([&folder] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Only the row's own condition is made active; declared after the guard, both are destroyed
    // before it runs.
    std::optional<FileSizeLimit> full;
    std::optional<AsAUser> user;
    if (how == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        user.emplace();
        // AT_EACCESS checks with the effective ids; if writing is still allowed, the row cannot
        // show its point and is skipped.
        if (faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0)
            QSKIP("this user writes into read-only folders");
    } else if (how == QLatin1String("full")) {
        full.emplace(0);
    }
    // Taken after the setup, so the final comparison covers the load and every save.
    const QByteArray before = env.readSettings();

    QStringList told;
    PressOnNextModal(QStringLiteral("OK"), &told);
    QStringList unexpected;
    GuardUnexpectedModals(&unexpected);
    LoadSettings();
    // A blocked folder means no file was read: defaults 640 and false. The other rows read 800 and
    // true from the partial file, and all three use the default 480 for the missing WinSizeY even
    // though it cannot be saved.
    QCOMPARE(PlayerSettings.WinSizeX, how == QLatin1String("blocked") ? 640 : 800);
    QCOMPARE(PlayerSettings.KeyWait, how != QLatin1String("blocked"));
    QCOMPARE(PlayerSettings.WinSizeY, 480);
    // The message text, a newline, then the settings file's path.
    QVERIFY2(told.contains(QStringLiteral("設定ファイルに書き込めないため設定を保存できません\n") +
                           env.settingsFile()),
             qPrintable(told.join(QLatin1Char('|'))));

    // Every later save fails alike, without a word more.
    PlayerSettings.MovieShowX = 56;
    // Every save path and a meter load are tried; GuardUnexpectedModals collects the text of any
    // further box into unexpected.
    SaveOptionSettings();
    SaveErrorFlag();
    int32_t interval = 0;
    bool volflag = false;
    LoadMeterSettings(interval, volflag);
    SaveMeterSettings(50, false);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char(' '))));
    // Drops any handler left queued before the next test.
    ClearModalActions();
    QCOMPARE(env.readSettings(), before);
    if (how != QLatin1String("blocked"))
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Kestrune.conf"});
    // A failed save keeps the value in memory.
    QCOMPARE(PlayerSettings.MovieShowX, 56);
}

void TestSettings::settingsFileThatIsAFolderIsRefused() {
    TestEnvironment env;
    // A folder made at the settings file's own path.
    QVERIFY(QDir().mkpath(env.settingsFile()));
    QVERIFY(failureOf([] { LoadSettings(); }).contains(env.settingsFile()));
}

void TestSettings::optionSaveWritesPlacementAndSwitchesButNotTheMask() {
    TestEnvironment env;
    LoadSettings();
    PlayerSettings.MovieShowX = 56;
    PlayerSettings.MovieSizeY = 432;
    PlayerSettings.Play32 = true;
    PlayerSettings.ShrinkLarge = true;
    // SaveOptionSettings writes placement and switches but leaves the stored mask at 0; only
    // SaveErrorFlag writes the 31.
    PlayerSettings.ErrorFlag = 31;
    SaveOptionSettings();
    QCOMPARE(storedValue(env, "ShrinkLarge"), QStringLiteral("1"));
    QCOMPARE(storedValue(env, "MovieShowX"), QStringLiteral("56"));
    QCOMPARE(storedValue(env, "MovieSizeY"), QStringLiteral("432"));
    QCOMPARE(storedValue(env, "Play32"), QStringLiteral("1"));
    QCOMPARE(storedValue(env, "ErrorFlag"), QStringLiteral("0"));
    SaveErrorFlag();
    QCOMPARE(storedValue(env, "ErrorFlag"), QStringLiteral("31"));
}

void TestSettings::meterValuesLoadOnlyFromAnExistingKey() {
    TestEnvironment env;
    int32_t interval = 0;
    bool volflag = false;
    // Without a file it returns false, leaves interval untouched and creates no file.
    QVERIFY(!LoadMeterSettings(interval, volflag));
    QCOMPARE(interval, 0);
    QVERIFY(!QFile::exists(env.settingsFile()));

    env.writeSettings("[General]\nWinSizeX=640\n");
    // Once the file exists it returns true even without the keys, loads the defaults 10 and true,
    // and writes Interval to the file.
    QVERIFY(LoadMeterSettings(interval, volflag));
    QCOMPARE(interval, 10);
    QCOMPARE(volflag, true);
    QCOMPARE(storedValue(env, "Interval"), QStringLiteral("10"));

    env.writeSettings("[General]\nInterval=7\nVolflag=0\n");
    QVERIFY(LoadMeterSettings(interval, volflag));
    QCOMPARE(interval, 7);
    QCOMPARE(volflag, false);
}

void TestSettings::meterValuesAreStored() {
    TestEnvironment env;
    // Works into a fresh environment, with no load before it.
    SaveMeterSettings(50, false);
    QCOMPARE(storedValue(env, "Interval"), QStringLiteral("50"));
    QCOMPARE(storedValue(env, "Volflag"), QStringLiteral("0"));
}

void TestSettings::loudnessValuesLoadAndAreStored() {
    TestEnvironment env;
    // The two loudness values load from the file and are written back by SaveOptionSettings.
    env.writeSettings("[General]\nLoudnessNorm=1\nLoudnessTarget=-16\n");
    LoadSettings();
    QCOMPARE(PlayerSettings.LoudnessNorm, true);
    QCOMPARE(PlayerSettings.LoudnessTarget, -16);
    PlayerSettings.LoudnessNorm = false;
    PlayerSettings.LoudnessTarget = -24;
    SaveOptionSettings();
    QCOMPARE(storedValue(env, "LoudnessNorm"), QStringLiteral("0"));
    QCOMPARE(storedValue(env, "LoudnessTarget"), QStringLiteral("-24"));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
