/*
 * Lays out a fixed frame once (intro, scrolling form, bottom bar) and fills the form with rows
 * that are thrown away and made again on each change. The checklist's signals and the look's
 * signal lead to rebuild(), which builds each row from the checklist's present state and the
 * pairing code or error held here. The fix buttons call the supplied actions or the checklist.
 * Asking for a pairing code is a coroutine that stores its result in the view and rebuilds,
 * because the row widgets don't outlive a rebuild. A one-minute timer renews the expiry text in
 * between.
 */
#include "ui/firstrun/FirstRunChecklistView.h"

#include "net/ServerError.h"
#include "store/firstrun/FirstRunChecklist.h"
#include "store/pairing/PairingCountdown.h"
#include "ui/firstrun/ChecklistBadge.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/SmallViews.h"
#include "ui/kit/TitledSheet.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The grouped form's one section: a rounded panel in the control colour.
class FormSection : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Colours are read at each paint, so no palette has to be kept up to date here. The half-pixel
    // inset puts the 1 px outline on whole pixels and inside the widget.
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppLook::current().isDark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
        painter.setBrush(AppPalette::system(SystemColor::controlBackground, dark));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QLabel *plainText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(appFont(TextStyle::body));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The stem of a row's object names. Names must come out the same in each rebuild, since rebuild()
// finds the control to focus again by name.
QString nameOf(ChecklistRowID id)
{
    return QStringLiteral("firstRun.") + rawValue(id);
}

} // namespace

// The checklist and the clock are kept by reference and not owned, so both have to be there while
// the view uses them.
FirstRunChecklistView::FirstRunChecklistView(
    FirstRunChecklist &checklist, Actions actions, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_checklist(checklist)
    , m_actions(std::move(actions))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("firstRun"));
    setFixedSize(kWidth, kHeight);
    // Fills with the palette's Window colour, which rebuild() sets for the current look.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The window has the desktop's own title bar: no band to leave free.
    QLabel *intro = formCaption(kIntro, TextTone::secondary, this);
    intro->setObjectName(QStringLiteral("firstRun.intro"));
    intro->setFont(appFont(TextStyle::callout));
    intro->setTextInteractionFlags(Qt::NoTextInteraction);
    intro->setContentsMargins(16, 16, 16, 8);
    layout->addWidget(intro);

    // The grouped form scrolls when its rows grow taller than the window.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("firstRun.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The form takes the viewport's width, so it only ever scrolls up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *formArea = new QWidget(scroll);
    formArea->setAutoFillBackground(false);
    auto *formLayout = new QVBoxLayout(formArea);
    formLayout->setContentsMargins(16, 8, 16, 16);
    m_section = new FormSection(formArea);
    m_section->setObjectName(QStringLiteral("firstRun.rows"));
    m_rowsLayout = new QVBoxLayout(m_section);
    m_rowsLayout->setContentsMargins(12, 6, 12, 6);
    m_rowsLayout->setSpacing(0);
    formLayout->addWidget(m_section);
    // Takes up the spare height, so a short list keeps its panel at the top instead of stretching
    // it.
    formLayout->addStretch(1);
    scroll->setWidget(formArea);
    layout->addWidget(scroll, 1);

    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(m_divider);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 16, 16, 16);
    barLayout->setSpacing(8);
    QLabel *lives
        = formCaption(QStringLiteral("Everything here also lives in Settings"), TextTone::secondary, bar, false);
    lives->setTextInteractionFlags(Qt::NoTextInteraction);
    barLayout->addWidget(lives);
    barLayout->addStretch(1);
    m_closeButton = new QPushButton(bar);
    m_closeButton->setObjectName(QStringLiteral("firstRun.close"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so an action that wasn't supplied is tested
        // first.
        if (m_actions.close)
            m_actions.close();
    });
    barLayout->addWidget(m_closeButton);
    layout->addWidget(bar);

    // Return presses Done or Skip; Escape and Ctrl+W close.
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto *shortcut = new QShortcut(key, this);
        // The keys work wherever the focus is in the window, and they go through the button's
        // click, so keyboard and mouse share one path.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_closeButton, &QPushButton::click);
    }
    sheetCloseKeys(this, true, true, [this] {
        if (m_actions.close)
            m_actions.close();
    });

    connect(&m_checklist, &FirstRunChecklist::rowsChanged, this, &FirstRunChecklistView::rebuild);
    connect(&m_checklist, &FirstRunChecklist::setupChanged, this, &FirstRunChecklistView::rebuild);
    connect(&m_checklist, &FirstRunChecklist::devicesChanged, this, &FirstRunChecklistView::rebuild);
    // Rows get their fonts and separator colours when they are made, so a new look needs new rows
    // too.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &FirstRunChecklistView::rebuild);
    // Makes the first rows. It has to come last, as rebuild() uses the rows layout, the divider
    // and the close button.
    rebuild();
}

FirstRunChecklistView::~FirstRunChecklistView()
{
    m_expiryTimer.cancel();
}

void FirstRunChecklistView::rebuild()
{
    // Keyboard focus stays on the control of the same name.
    const QWidget *focused = QApplication::focusWidget();
    // Read before the old rows are hidden, since hiding a focused control takes its focus away.
    // Focus outside this view gives an empty name, so a rebuild never pulls focus in from
    // elsewhere.
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();

    // The old rows go later: a fix button may be running its click now.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Taken out of the view at once, as deletion waits for the event loop: the findChild()
            // below would otherwise meet the old control of the same name.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it leaves the widget alone, which
        // is why the widget is dealt with above.
        delete item;
    }
    const QList<ChecklistRow> &rows = m_checklist.rows();
    for (int i = 0; i < rows.size(); ++i) {
        // A line goes before each row but the first, so five rows get four lines.
        if (i > 0) {
            auto *line = new QFrame(m_section);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            QPalette p = line->palette();
            // A plain QFrame line is drawn in the WindowText colour.
            p.setColor(QPalette::WindowText, AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
            line->setPalette(p);
            m_rowsLayout->addWidget(line);
        }
        m_rowsLayout->addWidget(makeRow(rows[i], m_section));
    }
    m_closeButton->setText(m_checklist.isComplete() ? QStringLiteral("Done") : QStringLiteral("Skip"));
    const bool dark = AppLook::current().isDark();
    QPalette p = palette();
    p.setColor(QPalette::Window, AppPalette::system(SystemColor::windowBackground, dark));
    setPalette(p);
    QPalette line = m_divider->palette();
    line.setColor(QPalette::WindowText, AppPalette::system(SystemColor::separator, dark));
    m_divider->setPalette(line);
    if (!focusName.isEmpty()) {
        // A fix button that is no longer offered isn't found, and the focus is then left as it is.
        if (auto *again = findChild<QWidget *>(focusName))
            again->setFocus(Qt::OtherFocusReason);
    }
}

// Appends one fix button to a row's line. `perform` is called without a test, so it must not be
// empty.
void FirstRunChecklistView::addFix(
    QLayout *line, const QString &name, const QString &title, std::function<void()> perform)
{
    // Made without a parent: the button gets the row as its parent when makeRow() adds the
    // finished line to the row's column.
    auto *button = new QPushButton(title);
    button->setObjectName(name);
    // In a dialog, an auto-default button takes Return while it has focus; here Return belongs to
    // Done or Skip.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [perform = std::move(perform)] { perform(); });
    line->addWidget(button);
}

// Builds one row from top to bottom: a line with title, badge and fix buttons, then the caption,
// then whatever belowFix() returns. Object names start with the row's own name, such as that name
// plus ".badge".
QWidget *FirstRunChecklistView::makeRow(const ChecklistRow &row, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(nameOf(row.id));
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 4 + 4, 0, 4 + 4);
    column->setSpacing(4);

    auto *line = new QHBoxLayout();
    line->setSpacing(8);
    QLabel *title = plainText(row.title, widget);
    title->setObjectName(nameOf(row.id) + QStringLiteral(".title"));
    line->addWidget(title, 0, Qt::AlignVCenter);
    auto *badge = new ChecklistBadge(row.kind, row.label, widget);
    badge->setObjectName(nameOf(row.id) + QStringLiteral(".badge"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    // Pushes the fix buttons to the far end of the line.
    line->addStretch(1);

    // Buttons are offered for a missing row only. The extras of belowFix() follow rules of their
    // own.
    if (row.kind == ChecklistBadgeKind::missing) {
        const std::optional<SetupStatus> &setup = m_checklist.setup();
        switch (row.id) {
        case ChecklistRowID::engine:
            // An engine that is installed but not signed in gets no button; belowFix() offers its
            // sign-in command instead. The button also needs a way to open pages and a valid
            // address.
            if (setup && !setup->engine.installed && m_actions.openURL && m_actions.downloadPage.isValid()) {
                addFix(line, QStringLiteral("firstRun.openDownloadPage"), QStringLiteral("Open Download Page"),
                    [this] { m_actions.openURL(m_actions.downloadPage); });
            }
            break;
        case ChecklistRowID::loginItem:
            if (m_checklist.loginItem() == LoginItemState::notRegistered
                || m_checklist.loginItem() == LoginItemState::requiresApproval) {
                addFix(line, QStringLiteral("firstRun.startAtLogin"), QStringLiteral("Start at Login"),
                    [this] { QCoro::connect(startAtLogin(), this, [] {}); });
            }
            break;
        case ChecklistRowID::iphone:
            if (m_checklist.devices()) {
                addFix(line, QStringLiteral("firstRun.pairIPhone"), QStringLiteral("Pair Phone"),
                    [this] { QCoro::connect(requestPairingCode(), this, [] {}); });
            }
            break;
        case ChecklistRowID::diagnostics:
            addFix(line, QStringLiteral("firstRun.dontShare"), QStringLiteral("Don't Share"),
                [this] { m_checklist.answerDiagnostics(false); });
            addFix(line, QStringLiteral("firstRun.share"), QStringLiteral("Share"),
                [this] { m_checklist.answerDiagnostics(true); });
            break;
        case ChecklistRowID::relay:
            break;
        }
    }
    column->addLayout(line);

    QLabel *caption = formCaption(row.caption, TextTone::secondary, widget);
    caption->setObjectName(nameOf(row.id) + QStringLiteral(".caption"));
    column->addWidget(caption);
    if (QWidget *extra = belowFix(row, widget))
        column->addWidget(extra);
    return widget;
}

// The widget under a row's caption, or null when the row has none. The engine's command and the
// privacy link don't depend on the badge's kind, so the link, for one, stays after the question is
// answered.
QWidget *FirstRunChecklistView::belowFix(const ChecklistRow &row, QWidget *parent)
{
    switch (row.id) {
    case ChecklistRowID::engine: {
        const std::optional<SetupStatus> &setup = m_checklist.setup();
        // Shown only once the setup status is known, the engine isn't signed in and the status
        // carries a command to copy.
        if (!setup || setup->engine.signedIn || !setup->engine.signInCommand)
            return nullptr;
        auto *box = new CommandCopyBox(*setup->engine.signInCommand, QStringLiteral("Copy command"), parent, m_clock);
        box->setObjectName(QStringLiteral("firstRun.signInCommand"));
        return box;
    }
    case ChecklistRowID::iphone: {
        // A code is shown only while the row is missing, an error whatever the kind. With a done
        // row, a held code and no error, nothing is added, though the code stays stored.
        const bool showsCode = row.kind == ChecklistBadgeKind::missing && m_pairCode;
        if (!showsCode && !m_pairError)
            return nullptr;
        auto *box = new QWidget(parent);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        if (showsCode) {
            auto *codeLine = new QHBoxLayout();
            codeLine->setSpacing(12);
            auto *code = new QLabel(m_pairCode->code, box);
            code->setObjectName(QStringLiteral("firstRun.pairCode"));
            code->setFont(appFont(TextStyle::title, FontWeight::semibold, FontDesign::monospaced));
            selectableByPointer(code);
            codeLine->addWidget(code);
            // A guarded pointer: it turns null when the row holding the label is deleted, which is
            // how updateExpiry() knows there is nothing left to renew.
            m_expiry = formCaption(QString(), TextTone::secondary, box, false);
            m_expiry->setObjectName(QStringLiteral("firstRun.pairExpiry"));
            codeLine->addWidget(m_expiry);
            codeLine->addStretch(1);
            layout->addLayout(codeLine);
            // Needs m_expiry set. It fills in the text, empty until now, and starts the timer.
            updateExpiry();
            layout->addWidget(formCaption(
                QStringLiteral("Type this code in Settings > Pairing on the phone."), TextTone::secondary, box));
        }
        if (m_pairError) {
            QLabel *error = formCaption(*m_pairError, TextTone::error, box);
            error->setObjectName(QStringLiteral("firstRun.pairError"));
            layout->addWidget(error);
        }
        return box;
    }
    case ChecklistRowID::diagnostics: {
        if (!m_actions.privacyPolicy)
            return nullptr;
        auto *link = new QLabel(parent);
        link->setObjectName(QStringLiteral("firstRun.privacyPolicy"));
        link->setFont(appFont(TextStyle::caption));
        // Escaped for the attribute: "?a=1&b=2" is written as "?a=1&amp;b=2", and the label's rich
        // text turns it back before linkActivated reports it.
        link->setText(QStringLiteral("<a href=\"%1\">Privacy Policy</a>")
                          .arg(m_actions.privacyPolicy->toString(QUrl::FullyEncoded).toHtmlEscaped()));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Keeps QLabel from opening the link itself, so linkActivated is emitted and the page
        // opens through the openURL action.
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [this](const QString &href) {
            if (m_actions.openURL)
                m_actions.openURL(QUrl(href));
        });
        return link;
    }
    case ChecklistRowID::loginItem:
    case ChecklistRowID::relay:
        break;
    }
    return nullptr;
}

// Writes the expiry text and arms the timer for the next time, so it keeps itself going once a
// minute until the code or the label is gone.
void FirstRunChecklistView::updateExpiry()
{
    // Rebuilds call this as well as the timer, so the pending call goes first and at most one is
    // waiting. A rebuild 40 s into the minute renews the text then, and the next call comes 60 s
    // after that.
    m_expiryTimer.cancel();
    if (!m_pairCode || !m_expiry)
        return;
    m_expiry->setText(PairingCountdown::expiryText(m_pairCode->expiresAt, m_clock.nowMs()));
    QPointer<FirstRunChecklistView> self(this);
    m_expiryTimer = m_clock.schedule(60'000, [self] {
        if (self)
            self->updateExpiry();
    });
}

// Fetches a code and shows either it or the failure. A code already on screen stays there during
// the request, and also after a failure, with the error below it.
QCoro::Task<void> FirstRunChecklistView::requestPairingCode()
{
    if (!m_actions.requestCode)
        co_return;
    QPointer<FirstRunChecklistView> self(this);
    // Takes an earlier error off the screen before the wait begins.
    m_pairError.reset();
    rebuild();
    std::optional<QString> failure;
    std::optional<PairingCode> code;
    try {
        code = co_await m_actions.requestCode();
    } catch (...) {
        // The exception is turned into text inside the handler, where it is current; the view is
        // touched only after the check below.
        failure = userFacingMessage(std::current_exception());
    }
    // The view may have been destroyed during the wait. `self` lives in the coroutine's own frame,
    // so it can still be read, while members can't.
    if (!self)
        co_return;
    if (code)
        m_pairCode = code;
    // Also clears the error after a success, since `failure` is then empty.
    m_pairError = failure;
    rebuild();
}

// Runs the registration if one was supplied, then refreshes the checklist in either case.
QCoro::Task<void> FirstRunChecklistView::startAtLogin()
{
    QPointer<FirstRunChecklistView> self(this);
    // A reference can't tell whether its object still exists, so a guarded pointer is taken before
    // the wait and used after it.
    QPointer<FirstRunChecklist> checklist(&m_checklist);
    if (m_actions.registerLoginItem)
        co_await m_actions.registerLoginItem();
    if (!self || !checklist)
        co_return;
    co_await checklist->refresh();
}

} // namespace halvery
