// Typing in the settings sheet's search field, as the user does it: the
// sheet opens (a new one each time, as the window makes it), the user takes
// a quarter of a second to start (the event loop turns meanwhile, as it does
// for the sheet on screen), then types a word letter by letter; each key
// through the field, the search over every settings row, the menu's result
// rows and the page pane that follows, to the repainted sheet. The first
// letter apart (it turns the menu into results and lands on a page); bound
// 4 ms a key, the first included. The anchor: a plain QLineEdit filtering a
// list of 160 rows by hiding those that do not match, to its repaint.

#include "BenchApplication.h"
#include "store/StoreSamples.h"
#include "store/hub/HubFixture.h"
#include "store/shell/ShellState.h"
#include "support/Verdicts.h"
#include "ui/kit/LineEditFrameStyle.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/settings/SettingsSheet.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace halvery;
using namespace halvery::test;

namespace {

// The window's hub and state; each sheet is made for one word and closed.
struct Sheets
{
    Sheets()
    {
        bench::offscreenApplication();
        // The style the app sets on start.
        installLineEditFrameStyle();
        f.storeList({ HubFixture::entry(QStringLiteral("one"), QStringLiteral("http://one.example:1")),
            HubFixture::entry(QStringLiteral("two"), QStringLiteral("http://two.example:1")) });
        hub = &f.build();
        f.windows.add(&shell);
        hub->startAll();
        for (ServerConnection *c : hub->connections())
            f.setOnline(c, true);
        SettingsSheet::installKeyNames();
        // The app has shown a settings sheet before: what its first showing
        // sets up once in a process is not the first letter's.
        open();
        close();
    }
    // The sheet appears with its search field focused, as the settings
    // command opens it, and is painted.
    void open()
    {
        sheet = std::make_unique<SettingsSheet>(*hub, f.clock, shell, nullptr);
        sheet->resize(820, 640);
        sheet->show();
        edit()->setFocus();
        settle();
    }
    // The time a person takes between the sheet appearing and the first key,
    // the window's event loop running as it does meanwhile.
    static void userPause()
    {
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void close()
    {
        sheet->hide();
        sheet.reset();
        settle();
    }
    QLineEdit *edit() const { return sheet->menu()->searchField()->lineEdit(); }
    // The posted work and the repaint, as the window's loop runs them.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    HubFixture f;
    ServerHub *hub = nullptr;
    PaneModeMemory memory;
    ShellState shell { &memory, 0, &f.clock };
    std::unique_ptr<SettingsSheet> sheet;
};

Sheets &sheets()
{
    static Sheets *s = new Sheets;
    return *s;
}

const QStringList &words()
{
    static const QStringList typed { QStringLiteral("notifications"), QStringLiteral("font"), QStringLiteral("theme"),
        QStringLiteral("server"), QStringLiteral("keys") };
    return typed;
}

struct Keys
{
    double firstCpu = 0;
    int firsts = 0;
    double laterCpu = 0;
    int laters = 0;

    template <class Type, class Clear> void type(const QString &word, Type &&typeKey, Clear &&clear)
    {
        for (qsizetype n = 0; n < word.size(); ++n) {
            const double before = bench::threadCpuMs();
            typeKey(word.at(n));
            const double spent = bench::threadCpuMs() - before;
            (n == 0 ? firstCpu : laterCpu) += spent;
            ++(n == 0 ? firsts : laters);
        }
        clear();
    }
};

void typing(benchmark::State &state)
{
    Sheets &s = sheets();
    Keys keys;
    qsizetype i = 0;
    bool rows = true;
    for (auto _ : state) {
        s.open();
        Sheets::userPause();
        keys.type(
            words().at(i++ % words().size()),
            [&s](QChar c) {
                QTest::keyClick(s.edit(), c.toLatin1());
                Sheets::settle();
            },
            [&s, &rows] {
                rows = rows && !s.sheet->menu()->rowIDs().isEmpty();
                s.close();
            });
    }
    if (!rows)
        state.SkipWithError("no rows");
    const double first = keys.firstCpu / std::max(1, keys.firsts);
    const double later = keys.laterCpu / std::max(1, keys.laters);
    state.counters["first letter cpu ms"] = first;
    state.counters["later key cpu ms"] = later;
    bench::Verdicts::atMost(state, "settings search, first letter (cpu)", first, 4, "ms",
        { "a QLineEdit filtering 160 rows, a key (cpu)" });
    bench::Verdicts::atMost(state, "settings search, a key after the first (cpu)", later, 4, "ms",
        { "a QLineEdit filtering 160 rows, a key (cpu)" });
}
// Each word in a sheet of its own, every word twice.
BENCHMARK(typing)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: a line edit over 160 labels, hiding those that do not match.
void plainFilterAnchor(benchmark::State &state)
{
    bench::offscreenApplication();
    // Plain Qt: the platform's own style, not the one the app sets.
    if (auto *framed = qobject_cast<LineEditFrameStyle *>(QApplication::style()))
        QApplication::setStyle(QStyleFactory::create(framed->baseStyle()->name()));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    QList<QLabel *> rows;
    for (int r = 0; r < 160; ++r) {
        rows.append(new QLabel(QStringLiteral("Setting number %1 of the %2 page").arg(r).arg(r % 12), &window));
        layout->addWidget(rows.last());
    }
    QObject::connect(edit, &QLineEdit::textChanged, &window, [&rows](const QString &query) {
        for (QLabel *row : std::as_const(rows))
            row->setVisible(row->text().contains(query, Qt::CaseInsensitive));
    });
    window.resize(820, 640);
    window.show();
    edit->setFocus();
    Sheets::settle();
    Keys keys;
    qsizetype i = 0;
    for (auto _ : state) {
        keys.type(
            words().at(i++ % words().size()),
            [edit](QChar c) {
                QTest::keyClick(edit, c.toLatin1());
                Sheets::settle();
            },
            [edit] {
                edit->clear();
                Sheets::settle();
            });
    }
    bench::Verdicts::anchor("a QLineEdit filtering 160 rows, a key (cpu)",
        (keys.firstCpu + keys.laterCpu) / std::max(1, keys.firsts + keys.laters), "ms");
}
BENCHMARK(plainFilterAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
