/*
 * Runs a two-page dialog over a BoardSettingsModel: an options page built once in the constructor,
 * and a prompts page that is made when opened and dropped when left. Data flows one way: the
 * model's changed signal runs refresh(), which reads the model afresh and lets rebuildGroups()
 * update or replace the setting rows. Edits go back as calls on the model from the scope picker,
 * the row callbacks and the confirmed reset. m_unsavedPrompt is shared by the closing paths and
 * holds them off while it is set. pushPrompts() and popPrompts() must undo each other exactly,
 * because the bottom bar, the Return key and the model depend on which page shows.
 */
#include "ui/board/settings/BoardSettingsView.h"

#include "store/app/AppStore.h"
#include "store/boardsettings/BoardSettingsModel.h"
#include "store/hub/TailnetAddress.h"
#include "ui/board/settings/BoardPromptsView.h"
#include "ui/board/settings/BoardSettingRow.h"
#include "ui/kit/FileManagerReveal.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/SheetSizeMemory.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TitledSheet.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The caption under the scope picker: its context menu offers the file manager.
class ScopeCaption final : public QLabel
{
public:
    // The sheet is passed apart from the parent, because the label sits in a section widget deep
    // inside the form.
    ScopeCaption(BoardSettingsView *sheet, QWidget *parent)
        : QLabel(parent)
        , m_sheet(sheet)
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Asked for at each click, so the menu follows the store's address and the config of that
        // moment.
        const QStringList titles = m_sheet->captionMenuTitles();
        // Accepted before the empty check, so a right click with nothing to offer still ends here
        // and does not go on to the parent widgets.
        event->accept();
        if (titles.isEmpty())
            return;
        QMenu menu(this);
        QAction *show = menu.addAction(titles.first());
        // exec() returns null when the menu is dismissed, which never equals the action, so only a
        // real choice opens the file manager.
        if (menu.exec(event->globalPos()) == show && m_sheet)
            m_sheet->showInFileManager();
    }

private:
    QPointer<BoardSettingsView> m_sheet;
};

} // namespace

// The order in the body matters: buildOptionsPage() creates the widgets that applyLook() and
// refresh() use without null checks, and the divider and the Done button must exist before
// applyLook() too.
BoardSettingsView::BoardSettingsView(AppStore &store, const QString &id, QWidget *parent, SettingsFile *settings)
    : QDialog(parent)
    , m_model(new BoardSettingsModel(store, id, this))
    , m_store(&store)
    , m_id(id)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("boardSettings.sheet"));
    setWindowTitle(QStringLiteral("Board settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildOptionsPage();
    m_stack->addWidget(m_optionsPage);
    // The stretch gives the stack the spare height; the divider and the Done bar keep their own.
    layout->addWidget(m_stack, 1);

    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    // The line is nothing but this widget's background, so it shows only when filled; applyLook()
    // sets the colour.
    m_divider->setAutoFillBackground(true);
    layout->addWidget(m_divider);
    m_doneBar = new QWidget(this);
    m_doneBar->setObjectName(QStringLiteral("boardSettings.doneBar"));
    auto *bar = new QHBoxLayout(m_doneBar);
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addStretch(1);
    m_done = new KitButton(KitButton::Look::bordered, m_doneBar);
    m_done->setObjectName(QStringLiteral("boardSettings.done"));
    m_done->setText(QStringLiteral("Done"));
    bar->addWidget(m_done);
    layout->addWidget(m_doneBar);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);

    const ResizableSheetSize size = ResizableSheetSize::standard(SheetSizeKey::boardSettings);
    // With a settings file the frame looks after the sheet's size; without one the standard
    // minimum and ideal sizes are applied once, here.
    if (settings)
        m_frame = new ResizableSheetFrame(this, size, *settings, store.clock());
    else {
        setMinimumSize(size.minSize.toSize());
        resize(size.idealSize.toSize());
    }
    // The keys go through closeUnlessUnsaved() and not straight to reject(), so an unsaved prompt
    // edit holds them off.
    sheetCloseKeys(this, true, true, [this] { closeUnlessUnsaved(); });

    connect(m_model, &BoardSettingsModel::changed, this, &BoardSettingsView::refresh);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardSettingsView::applyLook);
    applyLook();
    // Fills the page without waiting for a first signal, and settles whether the picker is hidden,
    // which the focus test below reads. The sheet itself is not shown yet, so isVisible() would be
    // false there; isVisibleTo() asks about the picker's own state.
    refresh();
    // Keyboard focus starts on the scope the sheet shows.
    if (m_picker->isVisibleTo(this))
        m_picker->setFocus(Qt::OtherFocusReason);
}

BoardSettingsView::~BoardSettingsView()
{
    // When the base destructors hide a sheet that is still open, the hideEvent() of this class is
    // no longer called, so the registration has to be dropped here.
    OutsideClickCloser::shared().remove(this);
    // The dialog hides its children after this body: a prompt page that
    // reports its changes then must not reach this view.
    if (m_prompts)
        m_prompts->disconnect(this);
    if (m_question)
        m_question->deleteLater();
}

// A null host gives a sheet without a parent. The returned pointer is good only until the sheet
// closes, so a caller that keeps it needs a QPointer.
BoardSettingsView *BoardSettingsView::present(AppStore &store, const QString &id, QWidget *host, SettingsFile *settings)
{
    auto *sheet = new BoardSettingsView(store, id, host ? host->window() : nullptr, settings);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    SheetPresentation::open(sheet);
    return sheet;
}

// Texts that depend on the model stay empty here and are set by refresh(); most fonts are left to
// applyLook().
void BoardSettingsView::buildOptionsPage()
{
    // Made without a parent: the constructor adds it to the stack right after this method, and the
    // stack then owns it.
    m_optionsPage = new QWidget;
    m_optionsPage->setObjectName(QStringLiteral("boardSettings.options"));
    auto *pageLayout = new QVBoxLayout(m_optionsPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_optionsPage);
    m_scroll->setObjectName(QStringLiteral("boardSettings.scroll"));
    // The form follows the width of the viewport, which is why the horizontal bar can stay off and
    // long texts have to wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QuietScrollBar::quiet(m_scroll);
    pageLayout->addWidget(m_scroll);

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("boardSettings.form"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(16);

    // The first section: heading, scope picker, caption, problems.
    auto *first = new QWidget(form);
    auto *firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->setSpacing(8);
    m_heading = new QLabel(QStringLiteral("Board settings"), first);
    m_heading->setObjectName(QStringLiteral("boardSettings.heading"));
    m_heading->setAlignment(Qt::AlignHCenter);
    firstLayout->addWidget(m_heading);

    m_picker = new SegmentedControl(first);
    m_picker->setObjectName(QStringLiteral("boardSettings.scope"));
    m_picker->setAccessibleName(QStringLiteral("Scope"));
    m_scopeGroup = m_picker->group();
    // The scope's enum value doubles as the button id: scopeButton() looks segments up by it and
    // the picked handler casts it back. The titles are empty because refresh() sets them.
    for (BoardConfigScope scope : { BoardConfigScope::project, BoardConfigScope::global })
        m_picker->addSegment(QString(), int(scope),
            scope == BoardConfigScope::project ? QStringLiteral("boardSettings.scope.project")
                                               : QStringLiteral("boardSettings.scope.global"));
    connect(m_picker, &SegmentedControl::picked, this, [this](int id) { m_model->pickScope(BoardConfigScope(id)); });
    firstLayout->addWidget(m_picker);

    m_caption = new ScopeCaption(this, first);
    m_caption->setObjectName(QStringLiteral("boardSettings.caption"));
    m_caption->setWordWrap(true);
    // Shown as it is, so a character such as "<" in the text is not taken for markup.
    m_caption->setTextFormat(Qt::PlainText);
    setTone(m_caption, TextTone::secondary);
    firstLayout->addWidget(m_caption);

    m_problems = new QWidget(first);
    m_problems->setObjectName(QStringLiteral("boardSettings.problems"));
    // Kept as a member because refresh() empties and refills this layout each time.
    m_problemsLayout = new QVBoxLayout(m_problems);
    m_problemsLayout->setContentsMargins(0, 0, 0, 0);
    m_problemsLayout->setSpacing(4);
    firstLayout->addWidget(m_problems);
    column->addWidget(first);

    // Takes the place of the groups and the prompts section as long as the model has no config;
    // refresh() switches between them.
    m_loading = new QWidget(form);
    m_loading->setObjectName(QStringLiteral("boardSettings.loading"));
    auto *loadingLayout = new QHBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new SheetSpinner(20, m_loading));
    loadingLayout->addStretch(1);
    column->addWidget(m_loading);

    m_groups = new QWidget(form);
    m_groups->setObjectName(QStringLiteral("boardSettings.groups"));
    m_groupsLayout = new QVBoxLayout(m_groups);
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(16);
    column->addWidget(m_groups);

    // The prompts section: its link, then the footer with the reset button.
    auto *prompts = new SettingsFormSection(QString(), QStringLiteral("prompts"), form);
    prompts->header()->hide();
    m_promptsSection = prompts;
    // The whole row is one link: its texts and chevron take no clicks of their own.
    m_promptsLink = new KitButton(KitButton::Look::line);
    m_promptsLink->setObjectName(QStringLiteral("boardSettings.prompts"));
    m_promptsLink->setAccessibleName(QStringLiteral("Prompts"));
    // The height is fixed to the button's own hint, which applyLook() raises to that of the labels
    // inside.
    m_promptsLink->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *linkLayout = new QHBoxLayout(m_promptsLink);
    linkLayout->setContentsMargins(6, 2, 6, 2);
    linkLayout->setSpacing(0);
    m_promptsTitle = new QLabel(QStringLiteral("Prompts"), m_promptsLink);
    m_promptsTitle->setObjectName(QStringLiteral("boardSettings.promptsTitle"));
    linkLayout->addWidget(m_promptsTitle);
    linkLayout->addSpacing(8);
    linkLayout->addStretch(1);
    m_edited = formCaption(QString(), TextTone::secondary, m_promptsLink, false);
    m_edited->setObjectName(QStringLiteral("boardSettings.editedPrompts"));
    m_edited->setTextInteractionFlags(Qt::NoTextInteraction);
    linkLayout->addWidget(m_edited);
    linkLayout->addSpacing(8);
    auto *chevron = new KitButton(KitButton::Look::glyph, m_promptsLink);
    chevron->setObjectName(QStringLiteral("boardSettings.promptsChevron"));
    chevron->setSymbol(QStringLiteral("chevron.right"), 11);
    // The chevron is a button of its own; without this, Tab could stop twice on the same row.
    chevron->setFocusPolicy(Qt::NoFocus);
    linkLayout->addWidget(chevron);
    for (QWidget *part : std::initializer_list<QWidget *> { m_promptsTitle, m_edited, chevron })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    prompts->add(m_promptsLink);
    connect(m_promptsLink, &QAbstractButton::clicked, this, &BoardSettingsView::pushPrompts);

    auto *footer = new QWidget(prompts);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(4, 0, 4, 0);
    footerLayout->setSpacing(8);
    m_promptsFooter = formCaption(QStringLiteral("Prompts apply to every project."), TextTone::secondary, footer);
    m_promptsFooter->setTextInteractionFlags(Qt::NoTextInteraction);
    footerLayout->addWidget(m_promptsFooter);
    m_reset = new KitButton(KitButton::Look::line, footer);
    m_reset->setObjectName(QStringLiteral("boardSettings.resetAll"));
    footerLayout->addWidget(m_reset, 0, Qt::AlignLeft);
    // The footer goes into the section's own layout, not through add(). The cast is unchecked and
    // holds only while SettingsFormSection lays itself out with a QVBoxLayout.
    static_cast<QVBoxLayout *>(prompts->layout())->addWidget(footer);
    connect(m_reset, &QAbstractButton::clicked, this, &BoardSettingsView::confirmReset);
    column->addWidget(prompts);
    // Keeps the sections at the top when the form is shorter than the viewport.
    column->addStretch(1);
    // Comes last because a scroll area expects its widget to have its layout already; it also
    // takes ownership of the form.
    m_scroll->setWidget(form);
}

// Null unless the prompts page is open. The body is here and not in the header, which only
// forward-declares the class that QPointer needs complete.
BoardPromptsView *BoardSettingsView::promptsPage() const
{
    return m_prompts;
}

QMessageBox *BoardSettingsView::resetQuestion() const
{
    return m_question;
}

QWidget *BoardSettingsView::scopePicker() const
{
    return m_picker;
}

// button() gives null for an id without a segment, and refresh() uses the result unchecked, so
// each scope passed here needs a segment in buildOptionsPage().
QPushButton *BoardSettingsView::scopeButton(BoardConfigScope scope) const
{
    return static_cast<QPushButton *>(m_scopeGroup->button(int(scope)));
}

// Only direct children of m_groups count, so the prompts section, which sits beside it in the
// form, is left out.
QList<QLabel *> BoardSettingsView::sectionHeaders() const
{
    QList<QLabel *> headers;
    for (SettingsFormSection *section : m_groups->findChildren<SettingsFormSection *>(Qt::FindDirectChildrenOnly))
        headers.append(section->header());
    return headers;
}

// Sets everything from the model's present state and keeps no record of what changed, so it may
// run at any time and as often as the model signals.
void BoardSettingsView::refresh()
{
    // Without a project root there is no choice of scope to offer, so the picker goes away.
    const std::optional<QString> root = m_model->projectRoot();
    m_picker->setVisible(root.has_value());
    scopeButton(BoardConfigScope::project)->setText(m_model->projectName());
    scopeButton(BoardConfigScope::global)->setText(QStringLiteral("All projects"));
    m_picker->setChosen(int(m_model->pickerScope()));
    m_caption->setText(m_model->captionText());

    const std::optional<BoardConfigView> config = m_model->config();
    // Cleared without a config, so that the path of an earlier one does not linger.
    m_caption->setToolTip(config ? config->path : QString());

    // takeAt() releases only the layout item; the line widget still belongs to m_problems, so both
    // have to be deleted.
    while (QLayoutItem *item = m_problemsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The labels were children of the lines just deleted, so the old pointers must go before
    // anyone reads the list.
    m_problemLabels.clear();
    if (config) {
        const QColor caution = AppPalette::color(PaletteColor::caution);
        for (const QString &problem : config->problems) {
            auto *line = new QWidget(m_problems);
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            lineLayout->setSpacing(4);
            auto *icon = new QLabel(line);
            icon->setPixmap(Symbols::pixmap(
                QStringLiteral("exclamationmark.triangle.fill"), QSizeF(11, 11), caution, devicePixelRatioF()));
            lineLayout->addWidget(icon, 0, Qt::AlignTop);
            QLabel *label = formCaption(problem, TextTone::caution, line);
            label->setObjectName(QStringLiteral("boardSettings.problem"));
            label->setFont(appFont(TextStyle::caption));
            lineLayout->addWidget(label, 1);
            m_problemsLayout->addWidget(line);
            m_problemLabels.append(label);
        }
    }
    // Hidden when empty, because a visible empty widget would still cost the layout's 8 pixels of
    // spacing.
    m_problems->setVisible(!m_problemLabels.isEmpty());

    m_loading->setVisible(!config);
    m_groups->setVisible(config.has_value());
    m_promptsSection->setVisible(config.has_value());
    if (config) {
        rebuildGroups(*config);
        const qint64 edited = config->editedPromptCount();
        // A count of 3 reads "3 edited"; 0 leaves the label blank and hidden.
        m_edited->setText(edited >= 1 ? QString::number(edited) + QStringLiteral(" edited") : QString());
        m_edited->setVisible(edited >= 1);
        m_reset->setText(m_model->resetTitle(*config));
        // Offered only when this config sets at least one key and the model allows editing.
        m_reset->setVisible(!BoardSettingsModel::setKeys(*config).isEmpty() && m_model->isEditable());
    } else {
        rebuildGroups(BoardConfigView {});
        // A built signature starts with the scope number, so an empty one matches none: the next
        // config gets fresh rows.
        m_groupSignature.clear();
    }
}

// While scope, groups and keys stay the same, the existing rows only get new inputs, so a field in
// use keeps its focus and cursor. Any difference in them throws all sections away and builds new
// ones.
void BoardSettingsView::rebuildGroups(const BoardConfigView &config)
{
    const bool editable = m_model->isEditable();
    // The scope comes first, then each group as its title and its keys. A group "Git" with the
    // keys a and b adds "#Git", "a", "b"; the "#" keeps a title apart from a key of the same name.
    // Values are left out, so a changed value alone never causes a rebuild.
    QStringList signature { QString::number(int(config.scope)) };
    const QList<BoardConfigGroup> groups = config.groups();
    for (const BoardConfigGroup &group : groups) {
        signature.append(QStringLiteral("#") + group.title);
        for (const BoardConfigSetting &setting : group.settings)
            signature.append(setting.key);
    }
    if (signature == m_groupSignature) {
        for (const BoardConfigSetting &setting : config.settings) {
            // A setting that belongs to no group has no row, and value() then gives null.
            if (BoardSettingRow *row = m_rows.value(setting.key))
                row->setInputs(setting, config.scope, editable);
        }
        return;
    }
    m_groupSignature = signature;
    // Emptied before the sections are deleted, since the rows die with them and row() would hand
    // out dead pointers.
    m_rows.clear();
    while (QLayoutItem *item = m_groupsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QPointer<BoardSettingsView> self(this);
    for (const BoardConfigGroup &group : groups) {
        auto *section = new SettingsFormSection(BoardSettingsModel::groupTitle(group.title), group.title, m_groups);
        for (const BoardConfigSetting &setting : group.settings) {
            // Copied because the callbacks run long after the loop's setting is gone.
            const QString key = setting.key;
            auto *row = new BoardSettingRow(
                setting, config.scope, editable,
                [self, key](const BoardConfigValue &value) {
                    if (!self)
                        return;
                    // The config is read when the edit happens, not captured with the row: a row
                    // lives through many refreshes and would pass on an outdated one. If no config
                    // is there by then, the edit is dropped.
                    if (const std::optional<BoardConfigView> shown = self->m_model->config())
                        self->m_model->set(key, value, *shown);
                },
                [self, key] {
                    if (!self)
                        return;
                    // Resets this one key, through the same model call that confirmReset() makes
                    // with all the set keys.
                    if (const std::optional<BoardConfigView> shown = self->m_model->config())
                        self->m_model->reset({ key }, *shown);
                });
            section->add(row);
            m_rows.insert(key, row);
        }
        m_groupsLayout->addWidget(section);
    }
}

// The path belongs to the server's machine, so it can be opened here only when the store's address
// is a loopback one. A store that is gone counts as not local, and without a config there is no
// path.
QStringList BoardSettingsView::captionMenuTitles() const
{
    const bool local = m_store && TailnetAddress::isLoopback(m_store->baseURL());
    if (!local || !m_model->config())
        return {};
    return { QStringLiteral("Show in File Manager") };
}

void BoardSettingsView::showInFileManager()
{
    // Checked again because the method is public, and because the address or the config may change
    // while the menu is open.
    if (captionMenuTitles().isEmpty())
        return;
    if (const std::optional<BoardConfigView> config = m_model->config())
        FileManagerReveal::shared().show(config->path);
}

void BoardSettingsView::pushPrompts()
{
    // One prompts page at a time: a second click while it is open does nothing.
    if (m_prompts || !m_store)
        return;
    m_prompts = new BoardPromptsView(*m_store, m_id, m_stack);
    connect(m_prompts, &BoardPromptsView::unsavedChanged, this, &BoardSettingsView::setUnsavedPrompt);
    connect(m_prompts, &BoardPromptsView::leave, this, &BoardSettingsView::popPrompts);
    // The page must be in the stack before it can be made current.
    m_stack->addWidget(m_prompts);
    m_stack->setCurrentWidget(m_prompts);
    m_divider->hide();
    m_doneBar->hide();
    m_model->setOnPromptsPage(true);
}

void BoardSettingsView::popPrompts()
{
    if (!m_prompts)
        return;
    // Kept in a local because m_prompts is cleared before the method ends.
    BoardPromptsView *page = m_prompts;
    m_stack->setCurrentWidget(m_optionsPage);
    // removeWidget() neither deletes the page nor takes it from its parent, so it is hidden and
    // disposed of separately.
    m_stack->removeWidget(page);
    page->hide();
    // This runs from the page's own leave signal, so deleting the page at once would destroy the
    // sender while it is still emitting.
    page->deleteLater();
    // The QPointer would stay set until the deferred delete runs, and until then pushPrompts()
    // would refuse to open a new page.
    m_prompts = nullptr;
    // The edit goes with the page. Using the setter also arms the outside click again.
    setUnsavedPrompt(false);
    m_divider->show();
    m_doneBar->show();
    m_model->setOnPromptsPage(false);
}

void BoardSettingsView::confirmReset()
{
    const std::optional<BoardConfigView> config = m_model->config();
    // A second click while the question is open does not stack another one.
    if (!config || m_question)
        return;
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("boardSettings.resetQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(m_model->resetQuestion(*config));
    box->setInformativeText(m_model->resetMessage(*config));
    QPushButton *reset = box->addButton(m_model->resetTitle(*config), QMessageBox::DestructiveRole);
    reset->setObjectName(QStringLiteral("boardSettings.resetQuestion.reset"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("boardSettings.resetQuestion.cancel"));
    // Return and Escape both land on Cancel, so a reset takes a deliberate choice.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const QPointer<BoardSettingsView> self(this);
    // A copy, so the reset covers exactly the keys and scope the question described, even if the
    // model has moved on to another config by the time it is answered.
    const BoardConfigView offered = *config;
    // finished comes however the box is closed, so the button is compared; the result code does
    // not identify a custom button.
    connect(box, &QMessageBox::finished, this, [self, box, reset, offered] {
        if (self && box->clickedButton() == reset)
            self->m_model->reset(BoardSettingsModel::setKeys(offered), offered);
    });
    // Turns null by itself when the closed box is deleted, which lets confirmReset() ask again.
    m_question = box;
    SheetPresentation::open(box);
}

void BoardSettingsView::setUnsavedPrompt(bool unsaved)
{
    // A repeated report of the same state does not register the outside click anew.
    if (m_unsavedPrompt == unsaved)
        return;
    m_unsavedPrompt = unsaved;
    armOutsideClick();
}

void BoardSettingsView::closeUnlessUnsaved()
{
    if (!m_unsavedPrompt)
        reject();
}

void BoardSettingsView::armOutsideClick()
{
    // Nothing is lost for a hidden sheet: showEvent() calls this again and uses the flag as it is
    // then.
    if (!isVisible())
        return;
    const QPointer<BoardSettingsView> self(this);
    // The flag is handed over as a value, so each change of it needs another add(). The callback
    // still goes through closeUnlessUnsaved(), which checks the state at the time of the click.
    OutsideClickCloser::shared().add(this, !m_unsavedPrompt, false, [self] {
        if (self)
            self->closeUnlessUnsaved();
    });
}

void BoardSettingsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    armOutsideClick();
    // A sheet can be shown more than once, but the model's appear() runs for the first time only.
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
    }
}

void BoardSettingsView::hideEvent(QHideEvent *event)
{
    OutsideClickCloser::shared().remove(this);
    QDialog::hideEvent(event);
}

void BoardSettingsView::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handler would call reject() on Escape and pass over the check for an unsaved
    // prompt.
    if (event->key() == Qt::Key_Escape) {
        // Escape is one of the sheet's close keys, bound with Ctrl+W.
        event->ignore();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // "Done" is the default action on the options page; fields keep their own Return.
        QWidget *focus = focusWidget();
        // qobject_cast gives null for a null pointer, so with no focus at all Return goes to
        // "Done".
        const bool fieldTakesReturn = qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
            || qobject_cast<QComboBox *>(focus) || qobject_cast<QAbstractButton *>(focus);
        if (!m_prompts && !fieldTakesReturn)
            m_done->click();
        // Accepted even when nothing was clicked, so on the prompts page a Return that gets this
        // far does not press a button of the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BoardSettingsView::closeEvent(QCloseEvent *event)
{
    // Catches closes that arrive as an event, such as the window manager's close button, which do
    // not pass through closeUnlessUnsaved().
    if (m_unsavedPrompt) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Runs once at construction and again on each change of the look, so whatever is set here must
// bear being set repeatedly.
void BoardSettingsView::applyLook()
{
    m_heading->setFont(appFont(TextStyle::headline));
    m_caption->setFont(appFont(TextStyle::caption));
    m_promptsTitle->setFont(appFont(TextStyle::callout));
    m_edited->setFont(appFont(TextStyle::callout));
    // The row is as tall as what it holds (the button alone would size to a title it has not).
    m_promptsLink->layout()->invalidate();
    // Measured after the new fonts are set, since the labels decide the height; an earlier
    // measurement would clip larger text.
    m_promptsLink->setMinimumHeight(m_promptsLink->layout()->sizeHint().height());
    m_promptsFooter->setFont(appFont(TextStyle::caption));
    m_reset->setTextStyle(TextStyle::caption);
    m_done->setTextStyle(TextStyle::body);
    QPalette p = m_divider->palette();
    p.setColor(QPalette::Window, AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
    m_divider->setPalette(p);
}

} // namespace halvery
