// The screenshot hot key in a temporary home: the switch registers and
// releases the chord, a press takes one picture at a time, the picture is
// saved under a free name, copied as PNG and attached to the shown session;
// failures show as the page's reason lines. And the window picture itself.

#include "support/FlushWatch.h"
#include "support/TestMain.h"
#include "ui/shell/ShellFixture.h"

#include "net/Clock.h"
#include "net/DiskWriter.h"
#include "platform/HotkeyRegistering.h"
#include "store/prefs/Preferences.h"
#include "store/screenshots/ScreenshotHotkey.h"
#include "store/screenshots/ScreenshotSaver.h"
#include "store/session/SessionState.h"
#include "ui/pointer/WindowScreenshotRunner.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <memory>

using namespace halvery;
using namespace halvery::test;

namespace {

const HotkeyChord kChord { Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Ctrl+Shift+4") };
const QString kWorking = QStringLiteral("4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21");

QByteArray samplePNG()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the picture of the given bytes and answers `status`.
struct StubRunner final : ScreenshotRunning
{
    int run(QImage &picture) override
    {
        ++runs;
        if (status == 0)
            picture = QImage::fromData(bytes, "PNG");
        return status;
    }
    QByteArray bytes = samplePNG();
    int status = 0;
    int runs = 0;
};

// A home of its own for every test: the default folder is under it.
struct Home
{
    Home()
    {
        for (const char *name : kNames) {
            if (qEnvironmentVariableIsSet(name))
                saved.insert(name, qgetenv(name));
        }
        qputenv("HOME", dir.path().toLocal8Bit());
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral(".config")).toLocal8Bit());
    }
    ~Home()
    {
        for (const char *name : kNames) {
            if (saved.contains(name))
                qputenv(name, saved.value(name));
            else
                qunsetenv(name);
        }
    }
    static constexpr const char *kNames[] = { "HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME" };
    QTemporaryDir dir;
    QHash<QByteArray, QByteArray> saved;
};

struct HotKeyFixture
{
    explicit HotKeyFixture(double nowMs = QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7)).toMSecsSinceEpoch())
        : clock(nowMs)
        , preferences(home.dir.filePath(QStringLiteral("prefs.json")))
    {
    }
    // Takes its pictures with `taker` (none: the stub runner).
    ScreenshotHotkey &make(ScreenshotRunning *taker = nullptr)
    {
        ScreenshotHotkey::Services s;
        s.preferences = &preferences;
        s.registrar = &registrar;
        s.runner = taker ? taker : &runner;
        s.saver = &saver;
        s.clock = &clock;
        s.chord = kChord;
        s.copyImage = [this](const QByteArray &png) { copies.append(png); };
        hotkey = std::make_unique<ScreenshotHotkey>(std::move(s));
        return *hotkey;
    }
    // Presses the chord and waits until the picture is handled.
    void press()
    {
        QVERIFY(registrar.press());
        QTRY_VERIFY(!hotkey->isCapturing());
    }
    QStringList saved(const QString &folder = {}) const
    {
        return QDir(folder.isEmpty() ? defaultFolder() : folder).entryList(QDir::Files, QDir::Name);
    }
    static QString defaultFolder() { return ScreenshotFolder::defaultPath(); }

    Home home;
    VirtualClock clock;
    Preferences preferences;
    MemoryHotkeyRegistrar registrar;
    StubRunner runner;
    SystemScreenshotSaver saver { ScreenshotFolder::defaultPath() };
    QList<QByteArray> copies;
    std::unique_ptr<ScreenshotHotkey> hotkey;
};

} // namespace

class ScreenshotHotkeyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchRegistersAndReleasesTheChord()
    {
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make();
        hotkey.start([] { return std::optional<ScreenshotTarget>(); });
        // Off at start-up: nothing registered.
        QCOMPARE(f.registrar.registrations, 0);
        hotkey.setEnabled(true);
        QVERIFY(f.registrar.registered);
        QCOMPARE(f.registrar.registered->display, QStringLiteral("Ctrl+Shift+4"));
        QCOMPARE(f.preferences.boolValue(ScreenshotHotkey::kEnabledKey, false), true);
        hotkey.setEnabled(false);
        QVERIFY(!f.registrar.registered);

        // Taken elsewhere: the reason shows; off clears it, on tries again.
        f.registrar.nextError = HotkeyRegistrationError { HotkeyRegistrationError::Kind::taken };
        hotkey.setEnabled(true);
        QCOMPARE(hotkey.registrationError(),
            QStringLiteral("Another app uses Ctrl+Shift+4. Free it there, then turn this switch off and on."));
        hotkey.setEnabled(false);
        QCOMPARE(hotkey.registrationError(), std::nullopt);
        f.registrar.nextError.reset();
        hotkey.setEnabled(true);
        QCOMPARE(hotkey.registrationError(), std::nullopt);
        QVERIFY(f.registrar.registered);

        // Switched on in an earlier run: the first start registers it.
        HotKeyFixture again;
        again.preferences.setValue(ScreenshotHotkey::kEnabledKey, true);
        ScreenshotHotkey &restored = again.make();
        QVERIFY(!again.registrar.registered);
        restored.start([] { return std::optional<ScreenshotTarget>(); });
        QVERIFY(again.registrar.registered);
    }

    void quickPressesTakeOnePictureAndNamesStayFree()
    {
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        hotkey.start([] { return std::optional<ScreenshotTarget>(); });
        QVERIFY(f.registrar.press());
        QVERIFY(f.registrar.press());
        QTRY_VERIFY(!hotkey.isCapturing());
        QCOMPARE(f.runner.runs, 1);
        f.press();
        f.press();
        QCOMPARE(f.runner.runs, 3);
        // The default folder was made; the same second gives _2 and _3.
        QCOMPARE(f.saved(),
            (QStringList { QStringLiteral("screenshot_2026-03-03_09-05-07.png"),
                QStringLiteral("screenshot_2026-03-03_09-05-07_2.png"),
                QStringLiteral("screenshot_2026-03-03_09-05-07_3.png") }));
        QCOMPARE(f.copies.size(), 3);
        QCOMPARE(QImage::fromData(f.copies.first(), "PNG"), QImage::fromData(f.runner.bytes, "PNG"));
        QCOMPARE(hotkey.captureError(), std::nullopt);
    }

    void fileNameIsTheLocalMomentOfTheCapture_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7))
                                 << "screenshot_2026-03-03_09-05-07.png";
        QTest::newRow("end of the day") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                        << "screenshot_2026-12-31_23-59-59.png";
    }
    void fileNameIsTheLocalMomentOfTheCapture()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, name);
        QCOMPARE(ScreenshotHotkey::fileName(at), name);
        HotKeyFixture f(at.toMSecsSinceEpoch());
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        f.press();
        QCOMPARE(f.saved(), QStringList { name });
    }

    void emptyOrFailedCaptures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty picture") << 0 << QByteArray() << QString();
        QTest::newRow("no window") << -1 << QByteArray() << "The screenshot failed (capture exit -1).";
    }
    void emptyOrFailedCaptures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        hotkey.setAttachesToSession(true);
        bool asked = false;
        hotkey.start([&asked] {
            asked = true;
            return std::optional<ScreenshotTarget>();
        });
        f.runner.status = status;
        f.runner.bytes = bytes;
        f.press();
        QCOMPARE(hotkey.captureError(), error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(f.copies.isEmpty());
        QVERIFY(!asked);
        QVERIFY(f.saved().isEmpty());
        // The next press works again.
        f.runner.status = 0;
        f.runner.bytes = samplePNG();
        f.press();
        QCOMPARE(f.copies.size(), 1);
        QCOMPARE(hotkey.captureError(), std::nullopt);
    }

    void unwritableFolderStillCopies()
    {
        HotKeyFixture f;
        // A file where the Documents folder should be: the folder cannot be made.
        QFile blocker(f.home.dir.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        f.press();
        QVERIFY(hotkey.captureError());
        QVERIFY2(hotkey.captureError()->startsWith(QStringLiteral("Could not save to ~/Documents/screenshots: ")),
            qPrintable(*hotkey.captureError()));
        QCOMPARE(f.copies.size(), 1);
    }

    void chosenFolderAndOneThatIsGone()
    {
        HotKeyFixture f;
        const QString shots = f.home.dir.filePath(QStringLiteral("shots"));
        QVERIFY(QDir().mkpath(shots));
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        QCOMPARE(hotkey.folderPath(), HotKeyFixture::defaultFolder());
        QCOMPARE(ScreenshotFolder::shown(hotkey.folderPath()), QStringLiteral("~/Documents/screenshots"));
        hotkey.chooseFolder(shots);
        QCOMPARE(f.preferences.stringValue(ScreenshotHotkey::kFolderKey), shots);
        QCOMPARE(hotkey.folderPath(), shots);
        f.press();
        QCOMPARE(f.saved(shots).size(), 1);
        // A folder that is gone falls back to the default one, silently.
        QVERIFY(QDir(shots).removeRecursively());
        QCOMPARE(hotkey.folderPath(), HotKeyFixture::defaultFolder());
        f.press();
        QCOMPARE(f.saved().size(), 1);
        QCOMPARE(hotkey.captureError(), std::nullopt);
    }

    void attachesToTheShownSessionOnly()
    {
        ShellFixture shell;
        shell.build();
        AppStore &store = shell.store();
        QVERIFY(QTest::qWaitFor([&] { return store.state(kWorking).info().has_value(); }, kEventuallyMs));
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        std::optional<ScreenshotTarget> target;
        hotkey.start([&target] { return target; });
        // No session selected: saved and copied, attached nowhere.
        const qsizetype before = store.state(kWorking).draftImages().size();
        f.press();
        QCOMPARE(f.copies.size(), 1);
        QCOMPARE(store.state(kWorking).draftImages().size(), before);
        target = ScreenshotTarget { &store, kWorking };
        f.press();
        QTRY_COMPARE(store.state(kWorking).draftImages().size(), before + 1);
        // Switched off, the picture stays out of the draft.
        hotkey.setAttachesToSession(false);
        QCOMPARE(f.preferences.boolValue(ScreenshotHotkey::kAttachKey, true), false);
        f.press();
        QTest::qWait(20);
        QCOMPARE(store.state(kWorking).draftImages().size(), before + 1);
        QCOMPARE(f.copies.size(), 3);
    }

    // A press takes the window's picture on the GUI thread and leaves the
    // rest to other threads: the GUI thread, turning its loop, writes no
    // file (neither the picture nor its copy in the folder) and flushes
    // none, and the saved picture is the window's.
    void thePictureIsWrittenOffTheGuiThread()
    {
        QWidget window;
        window.resize(240, 160);
        window.setStyleSheet(QStringLiteral("background: #3366cc"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowScreenshotRunner taker([&window] { return &window; });
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make(&taker);
        hotkey.setEnabled(true);
        FlushWatch::start();
        f.press();
        QCOMPARE(FlushWatch::writesOnWatchedThread(), 0);
        QCOMPARE(FlushWatch::onWatchedThread(), 0);
        QVERIFY(FlushWatch::writesElsewhere() >= 1);
        QCOMPARE(hotkey.captureError(), std::nullopt);
        QCOMPARE(f.saved().size(), 1);
        const QImage saved(QDir(HotKeyFixture::defaultFolder()).filePath(f.saved().first()));
        QCOMPARE(saved.size(), window.size() * window.devicePixelRatio());
        QCOMPARE(saved.pixelColor(saved.width() / 2, saved.height() / 2), QColor(0x33, 0x66, 0xcc));
        QCOMPARE(f.copies.size(), 1);
        QCOMPARE(QImage::fromData(f.copies.first(), "PNG"), saved);
    }

    // A picture taken just before the app quits still reaches the disk: its
    // write waits in the disk writer, which the process's end waits for
    // (here the writer is held, and no file comes while the GUI thread
    // turns its loop; then the end's wait, and the file is there).
    void aPictureTakenBeforeQuittingIsSaved()
    {
        HotKeyFixture f;
        ScreenshotHotkey &hotkey = f.make();
        hotkey.setEnabled(true);
        auto hold = std::make_unique<DiskWriter::Hold>();
        QVERIFY(f.registrar.press());
        QVERIFY(!QTest::qWaitFor([&] { return !hotkey.isCapturing(); }, 100));
        QVERIFY(f.saved().isEmpty());
        hold.reset();
        QVERIFY(DiskWriter::shared().waitForIdle());
        QCOMPARE(f.saved().size(), 1);
        QTRY_VERIFY(!hotkey.isCapturing());
        QCOMPARE(f.copies.size(), 1);
    }

    void windowPictureKeepsItsSize()
    {
        QWidget window;
        window.resize(120, 80);
        window.setStyleSheet(QStringLiteral("background: #3366cc"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowScreenshotRunner runner([&window] { return &window; });
        QImage image;
        QCOMPARE(runner.run(image), 0);
        QCOMPARE(image.size(), window.size() * window.devicePixelRatio());
        WindowScreenshotRunner none([] { return static_cast<QWidget *>(nullptr); });
        QImage nothing;
        QCOMPARE(none.run(nothing), -1);
        QVERIFY(nothing.isNull());
    }
};

HALVERY_TEST(ScreenshotHotkeyTest);
#include "tst_screenshothotkey.moc"
