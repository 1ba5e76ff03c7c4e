/*
 * Builds the sheet's widgets once, then keeps them in step with three sources through refresh():
 * the sheet's model, the running compactions and the store's read-only flag. Typed instructions
 * are written straight to the model, and run() reads them back from there. Showing the sheet also
 * asks the server for the summary model's name, which arrives later and reaches the text as a
 * model change. Model, store and shell are held weakly, so the methods check them before use.
 */
#include "ui/composer/CompactSheet.h"

#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"
#include "store/composer/CompactRuns.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/TitledSheet.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QCoro/QCoroTask>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The parameters are taken by value because they must live in the coroutine's frame across the
// co_await; references could dangle by the time the answer comes. The shared pointer keeps the API
// object alive for the length of the call.
QCoro::Task<void> askModel(
    QPointer<CompactSheet> sheet, QPointer<CompactSheetModel> model, std::shared_ptr<WorkspaceAPI> calls)
{
    try {
        // Sheet and model may be gone, or the model may have lost its session, while the request
        // was under way. So all three are checked after the wait, and a late answer is dropped.
        const QString name = co_await calls->compactModel();
        if (sheet && model && model->sessionID())
            model->setModel(name);
    } catch (...) {
        // The name stays as it was; nothing is reported.
    }
}

} // namespace

CompactSheet::CompactSheet(CompactSheetModel &model, AppStore &store, ShellState *shell, QWidget *parent)
    : QWidget(parent)
    , m_model(&model)
    , m_store(&store)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("compact.sheet"));
    // Read once: the title and the run button's caption stay as built, while idleText(),
    // isRunning() and run() ask the model for its action each time.
    const bool isCopy = model.action() == CompactAction::copy;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(8);
    m_title = new QLabel(
        isCopy ? QStringLiteral("Copy compact summary") : QStringLiteral("Continue in a new session"), header);
    m_title->setObjectName(QStringLiteral("compact.title"));
    setWindowTitle(m_title->text());
    m_title->setFont(AppLook::current().font(TextStyle::headline));
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    m_cancel = new KitButton(KitButton::Look::bordered, header);
    m_cancel->setObjectName(QStringLiteral("compact.cancel"));
    m_cancel->setText(QStringLiteral("Cancel"));
    hoverHelp(m_cancel, ButtonHelp::confirmCancel);
    headerRow->addWidget(m_cancel);
    // The default action: white on the accent.
    m_run = new KitButton(KitButton::Look::prominent, header);
    m_run->setObjectName(QStringLiteral("compact.run"));
    m_run->setText(isCopy ? QStringLiteral("Copy summary") : QStringLiteral("Continue"));
    hoverHelp(m_run, ButtonHelp::compactRun);
    headerRow->addWidget(m_run);
    layout->addWidget(header);

    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    followLookColor(line, QPalette::Window, [](bool dark) { return AppPalette::system(SystemColor::separator, dark); });
    layout->addWidget(line);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(12);
    auto *group = new QVBoxLayout;
    group->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("Instructions"), body);
    label->setFont(AppLook::current().font(TextStyle::caption));
    followLookColor(
        label, QPalette::WindowText, [](bool dark) { return AppPalette::system(SystemColor::secondaryLabel, dark); });
    group->addWidget(label);
    m_field = new QLineEdit(body);
    m_field->setObjectName(QStringLiteral("compact.instructions"));
    // Read by what it is, labelled by the caption; the example is its description.
    m_field->setAccessibleName(label->text());
    label->setBuddy(m_field);
    m_field->setPlaceholderText(QStringLiteral("Optional, like /compact <instructions>"));
    // Filled before textChanged is connected below, so the initial text is not written back to the
    // model.
    m_field->setText(model.instructions());
    group->addWidget(m_field);
    bodyColumn->addLayout(group);
    m_idle = new QLabel(body);
    m_idle->setObjectName(QStringLiteral("compact.idleText"));
    m_idle->setFont(AppLook::current().font(TextStyle::caption));
    followLookColor(
        m_idle, QPalette::WindowText, [](bool dark) { return AppPalette::system(SystemColor::secondaryLabel, dark); });
    m_idle->setWordWrap(true);
    bodyColumn->addWidget(m_idle);
    layout->addWidget(body);
    setFixedWidth(kWidth);

    connect(m_cancel, &QAbstractButton::clicked, this, &CompactSheet::dismiss);
    connect(m_run, &QAbstractButton::clicked, this, &CompactSheet::run);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_model)
            m_model->setInstructions(text);
    });
    connect(&model, &CompactSheetModel::changed, this, &CompactSheet::refresh);
    connect(&CompactRuns::of(store), &CompactRuns::runsChanged, this, &CompactSheet::refresh);
    // The store reports many fields through one signal; only the read-only flag bears on this
    // sheet.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            refresh();
    });
    refresh();
}

CompactSheet::~CompactSheet()
{
    // Takes back the registration refresh() made under the host window. A sheet that is its own
    // window was never registered, hence the same test as there.
    if (QWidget *host = window(); host && host != this)
        OutsideClickCloser::shared().remove(host);
}

bool CompactSheet::isRunning() const
{
    // A run is looked up by session and action together, so a copy run under way does not count as
    // running for a sheet that continues in a new session. Without a session nothing can be
    // running.
    if (!m_model || !m_store || !m_model->sessionID())
        return false;
    return CompactRuns::of(*m_store).isRunning(*m_model->sessionID(), m_model->action());
}

bool CompactSheet::closesOnOutsideClick() const
{
    // Typed instructions would be lost by a stray click, so they hold the sheet open; "  " trims
    // to nothing and does not.
    return m_model && m_model->instructions().trimmed().isEmpty() && !isRunning();
}

QString CompactSheet::idleText() const
{
    if (!m_model)
        return {};
    const QString &model = m_model->model();
    // Only the two short names get a capital; another name is shown just as the model holds it.
    const QString name = model == QLatin1String("haiku") ? QStringLiteral("Haiku")
        : model == QLatin1String("sonnet")               ? QStringLiteral("Sonnet")
                                                         : model;
    return QStringLiteral("Writes a summary of the conversation with ") + name
        + (m_model->action() == CompactAction::continueInNewSession
                ? QStringLiteral(" and starts a new session with it.")
                : QStringLiteral(" and copies it."));
}

void CompactSheet::refresh()
{
    if (!m_model || !m_store)
        return;
    // The field is locked during a run of this kind, but in read-only mode only the button is:
    // instructions can still be typed then.
    const bool running = isRunning();
    m_run->setEnabled(!running && !m_store->isReadOnly());
    m_field->setEnabled(!running);
    m_idle->setText(idleText());
    // During construction the sheet may not sit in a dialog yet, and window() then returns the
    // sheet itself. Registration waits for the refresh() in showEvent(), when the host is known.
    QWidget *host = window();
    if (host && host != this) {
        // Whether an outside click closes the sheet changes with the typed text and the run, so
        // both the click and the key registration are renewed at each refresh. The callbacks hold
        // the sheet weakly because the shared closer outlives it.
        const bool closes = closesOnOutsideClick();
        QPointer<CompactSheet> self(this);
        OutsideClickCloser::shared().add(host, closes, false, [self] {
            if (self)
                self->dismiss();
        });
        // The old key object goes first, otherwise each refresh would leave another set of close
        // keys on the sheet. On the first pass the pointer is null and the delete does nothing.
        delete m_closeKeys;
        m_closeKeys = sheetCloseKeys(this, closes, false, [self] {
            if (self)
                self->dismiss();
        });
    }
}

void CompactSheet::run()
{
    // The conditions are tested again here because Return calls run() directly, without regard to
    // whether the button is enabled. When one fails, the sheet stays open.
    if (!m_model || !m_store || !m_model->sessionID() || isRunning() || m_store->isReadOnly())
        return;
    CompactRuns::of(*m_store).start(*m_model->sessionID(), m_model->action(), m_model->instructions(), m_shell);
    dismiss();
}

void CompactSheet::dismiss()
{
    // Inside a dialog, closing means rejecting it, also after a successful start, so the dialog's
    // result does not tell whether a run began. Outside a dialog the shell is asked to close the
    // sheet.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->reject();
    else if (m_shell)
        m_shell->closeCompactSheet();
}

void CompactSheet::loadModel()
{
    if (!m_model || !m_store || !m_model->sessionID())
        return;
    // The empty continuation is enough, since askModel() stores the name itself.
    QCoro::connect(askModel(QPointer<CompactSheet>(this), m_model, CompactRuns::of(*m_store).workspace()), this, [] {});
}

void CompactSheet::keyPressEvent(QKeyEvent *event)
{
    // A line edit passes Return on to its parent, so the key pressed in the field ends up here. It
    // is not handed to the base class, which would ignore it and let it travel on to the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        run();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize CompactSheet::sizeHint() const
{
    return QSize(kWidth, QWidget::sizeHint().height());
}

void CompactSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *dialog = qobject_cast<QDialog *>(window())) {
        dialog->resize(kWidth, sizeHint().height());
    }
    // Now window() is the dialog, so this call makes the close registrations the constructor could
    // not. It also comes before setFocus() because a disabled field cannot take the focus, and
    // refresh() decides whether the field is enabled.
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
    loadModel();
}

} // namespace halvery
