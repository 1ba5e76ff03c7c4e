/*
 * Turns the routine, model and loads handed to setContent into one column of widgets in a scroll
 * area. That call, a change of look and a change of an output's expansion all lead to rebuild,
 * which picks what to show and sums it up in a text key. An unchanged key ends the work there; a
 * new one has a fresh column built, by addRun, addGate or addFile where there is a run or file,
 * and swapped in for the old. Whatever the column draws from changing data must therefore also be
 * in the key, or the pane goes on showing the old state.
 */
#include "ui/routines/RoutineScreenDetail.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/routines/RoutineFileText.h"
#include "store/routines/RoutineRunText.h"
#include "store/routines/RoutineRunTime.h"
#include "store/sidebar/SessionRowText.h"
#include "store/sidebar/StatusLight.h"
#include "ui/board/BoardLinkTargets.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RowChrome.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/routines/RoutineLight.h"
#include "ui/sheets/SheetParts.h"
#include "ui/status/StatusBadgeView.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolResultView.h"
#include "ui/tools/bash/BashCommandBlock.h"
#include "ui/tools/bash/BashElementHost.h"
#include "ui/tools/bash/BashOutputBlock.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

// Both roles are set so that the colour holds whichever of them the widget draws its text with;
// the rest of its palette is kept.
void detailColour(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel *selectableLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Run text can hold characters such as "<b>". A label left to detect the format itself could
    // read them as markup; as plain text they show as they stand.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(appFont(TextStyle::body));
    return label;
}

// The result dot, 8 points across, its label as the accessible name.
class DotView final : public QWidget
{
public:
    // The light is fixed for the dot's lifetime: another result needs a new DotView, which rebuild
    // makes. Only the colour is looked up again at each paint, for the current look.
    DotView(const RoutineLight &light, QWidget *parent)
        : QWidget(parent)
        , m_light(light)
    {
        setFixedSize(int(StatusDot::kDiameter), int(StatusDot::kDiameter));
        setAccessibleName(light.label);
        setToolTip(light.label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool dark = AppLook::current().isDark();
        StatusDot dot;
        dot.color = AppPalette::color(m_light.color, dark);
        dot.text = m_light.label;
        dot.paint(
            p, QRectF(rect()), appFont(TextStyle::caption2), AppPalette::system(SystemColor::tertiaryLabel, dark));
    }

private:
    RoutineLight m_light;
};

// A plain button showing a session: its compact badge and cleaned title on
// an unselected list row.
class SessionLineButton final : public QAbstractButton
{
public:
    // Badge and title are taken once, here. The button doesn't follow the session; rebuild
    // replaces it when the title or the light's value in its key changes.
    SessionLineButton(const SessionInfo &session, const StatusLight &light, QWidget *parent)
        : QAbstractButton(parent)
        , m_badge(session, light, StatusBadge::Style::compact)
        , m_title(HiddenMarks::revealed(SessionRow::cleanTitle(session.title)))
    {
        setObjectName(QStringLiteral("routineSheet.openSession"));
        // The accessible name is the full title, while paintEvent may draw it shortened.
        setAccessibleName(m_title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The height is the body line rounded up, at least 16, plus 6: a line of 17.2 gives 18 + 6
        // = 24, one of 14 gives 16 + 6 = 22. The width of 200 is only a hint, as the size policy
        // lets the button grow sideways.
        const int line = int(std::ceil(QFontMetricsF(appFont(TextStyle::body)).height()));
        return { 200, std::max(line, 16) + 6 };
    }

protected:
    // QAbstractButton draws nothing itself, so row, badge and title are all painted here, from
    // left to right, each placed by what came before.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const AppLook &look = AppLook::current();
        const QRectF r(rect());
        RowChrome::paintFolderRow(p, r, false, hasFocus(), look.accent());
        const QRectF content = r.marginsRemoved(QMarginsF(RowChrome::kFolderRowPadding));
        const QFont caption = appFont(TextStyle::caption);
        const QSizeF size = m_badge.size(caption);
        StatusBadge::Motion motion;
        motion.animate = false;
        m_badge.paint(
            p, QRectF(content.left(), content.top(), size.width(), content.height()), caption, look.isDark(), motion);
        // The gap of 8 belongs to the badge: with content starting at 6 and a badge 14 wide the
        // title starts at 28, and with a badge of no width it starts at 6, flush with the content.
        const double x = content.left() + size.width() + (size.width() > 0 ? 8 : 0);
        const QFont body = appFont(TextStyle::body);
        p.setFont(body);
        p.setPen(AppPalette::system(SystemColor::label, look.isDark()));
        p.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(body).elidedText(m_title, Qt::ElideRight, content.right() - x));
    }

private:
    StatusBadge m_badge;
    QString m_title;
};

// The row and its parts are owned through the parent, so they go when the next rebuild deletes the
// content.
QWidget *runningLine(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("routineSheet.detailRunning"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SheetSpinner(12, row));
    layout->addWidget(new QLabel(QStringLiteral("Running..."), row));
    layout->addStretch(1);
    return row;
}

} // namespace

// Nothing is built yet; the first column comes with the first rebuild. The store is kept by
// reference and read in each rebuild that shows a run, so it must outlive the pane.
RoutineScreenDetail::RoutineScreenDetail(AppStore &store, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_zone(QTimeZone::systemTimeZone())
{
    setObjectName(QStringLiteral("routineSheet.detail"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    QuietScrollBar::quiet(this);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // The key says nothing of the look, so without clearing it rebuild would return early and
        // keep the old colours and fonts. A real key starts with a digit, so it never equals the
        // empty one.
        m_shownKey.clear();
        rebuild();
    });
}

// This text is also part of the key in rebuild. When "2 min ago" becomes "3 min ago" the key
// differs and the run is built anew; a renewal of the time that leaves the words alone costs
// nothing.
QString RoutineScreenDetail::statusLine(const RoutineRun &run, double nowMs, const QTimeZone &zone)
{
    return RoutineLight::of(run.result).label + kMiddleDot + RoutineLight::triggerWord(run.trigger) + kMiddleDot
        + RoutineRunTime::rowText(run.at, nowMs, zone) + QStringLiteral(" (") + SessionRow::relativeTime(run.at, nowMs)
        + u')';
}

void RoutineScreenDetail::openLink(const QUrl &url, QWidget *parent)
{
    // This test has to come before ChatLinks, which would otherwise be handed the board's command
    // links too.
    if (url.scheme() == QLatin1String(BoardLinkTargets::kCommandScheme))
        return;
    ChatLinks::open(url, parent);
}

// Keeps its own copies, so that the pointers rebuild takes into the runs and files stay valid
// while it works. It can be called often, since equal content leaves the widgets alone.
void RoutineScreenDetail::setContent(const RoutineInfo &routine, const RoutineSheetModel &model,
    std::optional<RoutineFilesLoad> filesLoad, std::optional<RoutineRunsLoad> runsLoad, double nowMs,
    const QTimeZone &zone)
{
    m_routine = routine;
    m_model = model;
    m_filesLoad = std::move(filesLoad);
    m_runsLoad = std::move(runsLoad);
    m_nowMs = nowMs;
    m_zone = zone;
    rebuild();
}

// The names that count are those addGate passes, "stdout" and "stderr". While no run shows, the
// change is only remembered, as the key holds the expanded streams for runs alone.
void RoutineScreenDetail::setExpanded(const QString &stream, bool expanded)
{
    if (expanded == m_expandedOutput.contains(stream))
        return;
    if (expanded)
        m_expandedOutput.insert(stream);
    else
        m_expandedOutput.remove(stream);
    rebuild();
}

void RoutineScreenDetail::rebuild()
{
    // What to show, first rule that applies.
    const std::optional<RoutineSheetSelection> &selection = m_model.selection;
    const RoutineRun *run = nullptr;
    const RoutineFile *file = nullptr;
    // A group is shown through one of its runs, the one whose time equals the selection's exactly.
    // If no run matches, as when it has left the list, the later rules decide.
    if (selection
        && (selection->kind == RoutineSheetSelection::Kind::run
            || selection->kind == RoutineSheetSelection::Kind::group)) {
        for (const RoutineRun &r : std::as_const(m_model.runs)) {
            if (r.at == selection->at) {
                run = &r;
                break;
            }
        }
    }
    if (!run && selection && selection->kind == RoutineSheetSelection::Kind::file) {
        for (const RoutineFile &f : std::as_const(m_model.files)) {
            if (f.name == selection->fileName) {
                file = &f;
                break;
            }
        }
    }
    // One list that is still empty and loading, or has no load yet, is enough. A list that already
    // has rows doesn't count while it reloads, so a refresh brings no spinner. With 3 runs there
    // and files still loading this is true, yet a selected run still shows, as it ranks first.
    const bool isLoading
        = ((!m_runsLoad || m_runsLoad->kind == RoutineRunsLoad::Kind::loading) && m_model.runs.isEmpty())
        || ((!m_filesLoad || m_filesLoad->kind == RoutineFilesLoad::Kind::loading) && m_model.files.isEmpty());
    Shows shows = Shows::nothing;
    if (run)
        shows = Shows::run;
    else if (file)
        shows = Shows::file;
    else if (selection && selection->kind == RoutineSheetSelection::Kind::running)
        shows = Shows::running;
    else if (isLoading)
        shows = Shows::loading;

    // Rebuild only when what shows changed.
    QString key = QString::number(int(shows));
    // The key's session part is left out when the session isn't listed, so its arrival in or
    // departure from the store changes the key, and the button and the "no longer listed" caption
    // trade places.
    if (run) {
        const SessionInfo *session = nullptr;
        if (run->sessionId && !run->sessionId->isEmpty())
            for (const SessionInfo &s : m_store.sessions())
                if (s.id == *run->sessionId)
                    session = &s;
        // "\x01" stands for an absent value, to tell it from an empty one: a routine without a
        // script shows "No gate", one with an empty script a command block.
        key += QString::number(run->at, 'f', 0) + u'|' + QString::number(int(run->result)) + u'|'
            + QString::number(int(run->trigger)) + u'|' + run->stdoutHead + u'|' + run->stderrHead + u'|'
            + run->error.value_or(QString()) + u'|' + QString::number(run->exitCode.value_or(-1)) + u'|'
            + run->sessionId.value_or(QStringLiteral("\x01")) + u'|' + m_routine.script.value_or(QStringLiteral("\x01"))
            + u'|' + statusLine(*run, m_nowMs, m_zone);
        if (session) {
            // Worked out from the same inputs as the light in addRun, so the badge is renewed when
            // its light changes.
            const StatusLight light(
                *session, m_store.boardHasUpdateIfLoaded(session->id), m_store.waitIsUnseenIfLoaded(session->id));
            key += u'|' + session->title + u'|' + QString::number(int(light.value()));
        }
        // Without the expanded streams in the key, setExpanded would call rebuild to no effect.
        key += u'|' + QStringList(m_expandedOutput.values()).join(u',');
    } else if (file) {
        key += file->name + u'|' + file->text.value_or(QStringLiteral("\x01")) + u'|'
            + file->note.value_or(QStringLiteral("\x01"));
    }
    // Returning here keeps the user's text selection, keyboard focus and the running spinners, all
    // of which go with the old widgets in a rebuild.
    if (m_built && key == m_shownKey)
        return;
    m_built = true;
    m_shownKey = key;
    m_shows = shows;

    // Read before the swap and set again after it, so that a mere change of the relative time
    // doesn't throw the reader back to the top. The scroll bar limits the value to its range if
    // the new content is shorter.
    const int scroll = verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("routineSheet.detailContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // One stretch after the content holds it at the top; the loading and empty cases have one on
    // either side, which centres them.
    switch (shows) {
    case Shows::run:
        addRun(column, *run);
        column->addStretch(1);
        break;
    case Shows::file:
        addFile(column, *file);
        column->addStretch(1);
        break;
    case Shows::running:
        column->addWidget(runningLine(content));
        column->addStretch(1);
        break;
    case Shows::loading: {
        column->addStretch(1);
        auto *spinner = new SheetSpinner(20, content);
        spinner->setObjectName(QStringLiteral("routineSheet.detailLoading"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch(1);
        break;
    }
    case Shows::nothing: {
        column->addStretch(1);
        QWidget *empty = SheetParts::emptyContent(QStringLiteral("Nothing selected"), QStringLiteral("terminal"),
            QStringLiteral("Pick a file or a run in the list."), content);
        empty->setObjectName(QStringLiteral("routineSheet.nothingSelected"));
        column->addWidget(empty);
        column->addStretch(1);
        break;
    }
    }
    setWidget(content); // deletes the previous content
    verticalScrollBar()->setValue(scroll);
}

// The column must already be set on its widget, as parentWidget supplies the parent for all that
// is added. The run belongs to the model and is good only during the build, so what a callback
// needs later is copied.
void RoutineScreenDetail::addRun(QVBoxLayout *column, const RoutineRun &run)
{
    QWidget *parent = column->parentWidget();
    const bool dark = AppLook::current().isDark();
    const RoutineLight light = RoutineLight::of(run.result);

    auto *status = new QWidget(parent);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    statusRow->addWidget(new DotView(light, status), 0, Qt::AlignVCenter);
    QLabel *statusText = selectableLabel(statusLine(run, m_nowMs, m_zone), status);
    statusText->setObjectName(QStringLiteral("routineSheet.statusLine"));
    statusRow->addWidget(statusText, 1);
    column->addWidget(status);

    QLabel *sentence = selectableLabel(RoutineRunText::sentence(run).shown(), parent);
    sentence->setObjectName(QStringLiteral("routineSheet.sentence"));
    if (RoutineRunText::isError(run))
        detailColour(sentence, AppPalette::color(PaletteColor::errorText, dark));
    column->addWidget(sentence);

    // An empty session id counts as none: neither the button nor the caption about a missing
    // session appears.
    if (run.sessionId && !run.sessionId->isEmpty()) {
        const SessionInfo *session = nullptr;
        for (const SessionInfo &s : m_store.sessions()) {
            if (s.id == *run.sessionId) {
                session = &s;
                break;
            }
        }
        if (session) {
            const StatusLight sessionLight(
                *session, m_store.boardHasUpdateIfLoaded(session->id), m_store.waitIsUnseenIfLoaded(session->id));
            auto *button = new SessionLineButton(*session, sessionLight, parent);
            // The click comes long after this call, when the run may have been replaced, so the
            // handler holds its own copy of the id.
            const QString id = *run.sessionId;
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                if (onOpenSession)
                    onOpenSession(id);
            });
            column->addWidget(button);
        } else {
            QLabel *gone = SheetParts::caption(QStringLiteral("The session is no longer listed."), true, parent);
            gone->setObjectName(QStringLiteral("routineSheet.sessionGone"));
            column->addWidget(gone);
        }
    }
    addGate(column, run);
}

// Everything goes into one "gate" widget, which is added to the column at the end on both ways
// out.
void RoutineScreenDetail::addGate(QVBoxLayout *column, const RoutineRun &run)
{
    QWidget *parent = column->parentWidget();
    auto *gate = new QWidget(parent);
    gate->setObjectName(QStringLiteral("routineSheet.gate"));
    auto *stack = new QVBoxLayout(gate);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto sectionLabel = [gate, stack](const QString &text) {
        QLabel *label = SheetParts::caption(text, true, gate, true);
        label->setObjectName(QStringLiteral("routineSheet.section.") + text);
        stack->addWidget(label);
    };
    auto cutMarker = [gate, stack](const QString &head, const QString &name) {
        if (!showsCutMarker(head))
            return;
        QLabel *marker = SheetParts::caption(ToolResultView::cutMarkerText(kCutLength), true, gate, true);
        marker->setObjectName(QStringLiteral("routineSheet.cut.") + name);
        stack->addWidget(marker);
    };
    sectionLabel(QStringLiteral("Gate"));
    // The return skips the output sections as well: without a script, output heads the run may
    // hold aren't shown.
    if (!m_routine.script) {
        QLabel *none = SheetParts::caption(QStringLiteral("No gate: every run starts a session."), true, gate);
        none->setObjectName(QStringLiteral("routineSheet.noGate"));
        stack->addWidget(none);
        column->addWidget(gate);
        return;
    }
    // The block is set up in full before it moves into its host, since the pointer is empty
    // afterwards.
    auto command = std::make_unique<BashCommandBlock>();
    const QString script = *m_routine.script;
    command->command = script;
    command->onCopy = [script] { return script; };
    auto *commandHost = new BashElementHost(std::move(command), gate);
    commandHost->setObjectName(QStringLiteral("routineSheet.command"));
    stack->addWidget(commandHost);

    QPointer<RoutineScreenDetail> self(this);
    // Captures by reference, which is fine as it is only called within addGate. The block's
    // callbacks outlive the call, so they copy the head, the stream name and the guarded pointer.
    auto output = [&](const QString &head, const QString &stream, bool isError) {
        auto block = std::make_unique<BashOutputBlock>();
        block->output = head;
        block->isError = isError;
        // Only the stderr block carries the exit code. A run that ended with 3 but wrote nothing
        // to stderr gets no "Errors" section, and so no code here.
        if (isError)
            block->exitCode = run.exitCode;
        block->onCopy = [head] { return head; };
        // Read once, when the block is made, so expanding a stream takes a rebuild rather than a
        // change to this block.
        block->showsAllLines = m_expandedOutput.contains(stream);
        // The block's own click is still running: expand on the next turn.
        block->onShowAllLines = [self, stream] {
            // Expanding leads to rebuild, which deletes the content and this block with it. Done
            // directly, that would destroy the callback while it runs.
            QMetaObject::invokeMethod(
                self.data(),
                [self, stream] {
                    if (self)
                        self->setExpanded(stream, true);
                },
                Qt::QueuedConnection);
        };
        auto *host = new BashElementHost(std::move(block), gate);
        host->setObjectName(QStringLiteral("routineSheet.output.") + stream);
        stack->addWidget(host);
        cutMarker(head, stream);
    };
    if (!run.stdoutHead.isEmpty()) {
        sectionLabel(QStringLiteral("Output"));
        output(run.stdoutHead, QStringLiteral("stdout"), false);
    }
    if (!run.stderrHead.isEmpty()) {
        sectionLabel(QStringLiteral("Errors"));
        output(run.stderrHead, QStringLiteral("stderr"), true);
    }
    column->addWidget(gate);
}

void RoutineScreenDetail::addFile(QVBoxLayout *column, const RoutineFile &file)
{
    QWidget *parent = column->parentWidget();
    // Text wins over a note, and an empty text still counts as text. A file with neither leaves
    // the pane blank, not on "Nothing selected".
    if (file.text) {
        auto *text
            = new MarkdownText(RoutineFileText::markdown(file.name, *file.text), MarkdownText::Look::chat, parent);
        text->setObjectName(QStringLiteral("routineSheet.fileText"));
        text->setSelectable(true);
        MarkdownMouseConfig mouse;
        QPointer<QWidget> owner(this);
        // openLink is static, so the handler needs only the guarded pointer, to find the window
        // and to do nothing once the pane is gone.
        mouse.openUrl = [owner](const QUrl &url, const QString &) {
            if (owner)
                openLink(url, owner->window());
        };
        text->setMouseConfig(mouse);
        column->addWidget(text);
    } else if (file.note) {
        QLabel *note = SheetParts::caption(MarkedText::prose(*file.note).shown(), true, parent);
        note->setObjectName(QStringLiteral("routineSheet.fileNote"));
        column->addWidget(note);
    }
}

} // namespace halvery
