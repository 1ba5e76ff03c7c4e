/*
 * Shows the prompt list beside either a hint or the editor, while the model holds the draft and
 * the selection. The model's changed signal runs refresh(), which brings the list in line with
 * sections() and the draft's key, then picks the visible page from selected(). A click in the list
 * travels the other way: a queued call hands the key to pick(), and the highlight is then set to
 * whatever key the draft holds. Leaving goes through the model too: leaveAsked opens the question
 * and answerLeave() carries the choice back. m_rebuilding separates the list's own selection
 * changes from the person's.
 */
#include "ui/board/settings/BoardPromptsView.h"

#include "store/app/AppStore.h"
#include "store/boardsettings/BoardPromptsModel.h"
#include "store/boardsettings/BoardSettingNames.h"
#include "ui/board/settings/BoardPromptEditor.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Set on prompt rows only, so an invalid value under this role marks a section header.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kEditedRole = Qt::UserRole + 1;

// Prompt rows carry the accent "Edited" dot at their trailing edge.
class PromptRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class paints the background, selection and text first, so the dot lies on top
        // of them.
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kEditedRole).toBool())
            return;
        // The view uses one painter for its rows; without save and restore the missing pen and the
        // accent brush would carry over to the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppLook::current().accent());
        const QRectF r = option.rect;
        // QRectF's right() is left plus width. For a row at 0,0 that is 194 wide and 24 high, the
        // dot spans x 180 to 186 and y 9 to 15, which leaves 8 pixels at the trailing edge.
        painter->drawEllipse(QRectF(r.right() - 14, r.center().y() - 3, 6, 6));
        painter->restore();
    }
};

// The line gets its colour from applyLook(), which walks the list filled here. A divider must
// therefore be created before applyLook() runs, or it keeps the inherited window colour until the
// next look change.
QWidget *divider(QWidget *parent, QList<QWidget *> &all, bool vertical)
{
    auto *line = new QWidget(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    all.append(line);
    return line;
}

} // namespace

// The initializers depend on the member order in the header: the editor needs the model, and the
// editor and the hint need m_body as their parent.
BoardPromptsView::BoardPromptsView(AppStore &store, const QString &id, QWidget *parent)
    : QWidget(parent)
    , m_model(new BoardPromptsModel(store, id, this))
    , m_back(new KitButton(KitButton::Look::line, this))
    , m_title(new QLabel(QStringLiteral("Prompts"), this))
    , m_list(new QListWidget(this))
    , m_body(new QStackedWidget(this))
    , m_editor(new BoardPromptEditor(*m_model, m_body))
    , m_hint(formCaption(QStringLiteral("Pick a prompt to edit it."), TextTone::secondary, m_body, false))
    , m_footer(formCaption(QStringLiteral("Prompts apply to every project."), TextTone::secondary, this, false))
{
    setObjectName(QStringLiteral("boardPrompts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QGridLayout;
    header->setContentsMargins(16, 10, 16, 10);
    m_back->setObjectName(QStringLiteral("boardPrompts.back"));
    m_back->setSymbol(QStringLiteral("chevron.left"), 12);
    m_back->setText(QStringLiteral("Board settings"));
    m_title->setObjectName(QStringLiteral("boardPrompts.title"));
    header->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Shares cell 0,0 with the back button, so the title is centred over the whole header whatever
    // the button's width.
    header->addWidget(m_title, 0, 0, Qt::AlignCenter);
    column->addLayout(header);
    column->addWidget(divider(this, m_dividers, false));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_list->setObjectName(QStringLiteral("boardPrompts.list"));
    m_list->setFixedWidth(210);
    m_list->setFrameShape(QFrame::NoFrame);
    // setItemDelegate() takes no ownership; the list deletes the delegate because it is its
    // parent.
    m_list->setItemDelegate(new PromptRowDelegate(m_list));
    m_list->setStyleSheet(QStringLiteral("QListWidget { padding: 4px 8px; background: transparent; }"));
    body->addWidget(m_list);
    body->addWidget(divider(this, m_dividers, true));
    m_hint->setObjectName(QStringLiteral("boardPrompts.hint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setTextInteractionFlags(Qt::NoTextInteraction);
    m_body->addWidget(m_hint);
    m_body->addWidget(m_editor);
    body->addWidget(m_body, 1);
    column->addLayout(body, 1);
    column->addWidget(divider(this, m_dividers, false));
    m_footer->setObjectName(QStringLiteral("boardPrompts.footer"));
    m_footer->setContentsMargins(16, 8, 16, 8);
    m_footer->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(m_footer);

    connect(m_back, &QAbstractButton::clicked, m_model, &BoardPromptsModel::back);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // rebuildList() moves the current item as well. Without this test each such move would
        // queue a pick and another rebuild.
        if (m_rebuilding)
            return;
        const std::optional<QString> key
            = item && item->data(kKeyRole).isValid() ? std::optional(item->data(kKeyRole).toString()) : std::nullopt;
        // After the list's own signal: the list keeps showing the draft's
        // prompt until a switch happens.
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                m_model->pick(key);
                // If pick() leaves the draft's key as it was, this moves the highlight from the
                // clicked row back to the draft's prompt. With `this` as the context object, the
                // queued call is dropped when the page is destroyed first.
                rebuildList();
            },
            Qt::QueuedConnection);
    });
    connect(m_model, &BoardPromptsModel::changed, this, &BoardPromptsView::refresh);
    connect(m_model, &BoardPromptsModel::leaveAsked, this, &BoardPromptsView::askLeave);
    connect(m_model, &BoardPromptsModel::leave, this, &BoardPromptsView::leave);
    connect(m_model, &BoardPromptsModel::unsavedChanged, this, &BoardPromptsView::unsavedChanged);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardPromptsView::applyLook);
    // Needs the dividers and labels made above. It fills the list too, but only refresh() chooses
    // between the hint and the editor.
    applyLook();
    refresh();
}

BoardPromptsView::~BoardPromptsView()
{
    // The QPointer reads null once a closed box has deleted itself, so only a box that still
    // exists gets here.
    if (m_question)
        m_question->deleteLater();
}

QMessageBox *BoardPromptsView::leaveQuestion() const
{
    return m_question;
}

void BoardPromptsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_appeared is set once and stays set, so appear() runs at the first show only. The refresh()
    // after it picks up whatever appear() changed in the model.
    if (!m_appeared) {
        m_appeared = true;
        m_model->appear();
        refresh();
    }
}

void BoardPromptsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimizing the window also sends a hide event, but isVisible() stays true then, so the model
    // is told only of a real hide.
    if (m_appeared && !isVisible())
        m_model->disappear();
}

// Remakes the rows only when their signature differs; otherwise it just moves the highlight, which
// keeps the items and the scroll position. A section "A" with an edited prompt x and an untouched
// prompt y gives "A", "x*", "y" and the look's generation, so saving or restoring a prompt changes
// the signature.
void BoardPromptsView::rebuildList()
{
    const std::optional<QString> selectedKey = m_model->draft().key;
    const QList<BoardPromptsModel::Section> sections = m_model->sections();
    QStringList signature;
    for (const BoardPromptsModel::Section &section : sections) {
        signature.append(section.name);
        for (const BoardConfigSetting &prompt : section.prompts)
            signature.append(prompt.key + (prompt.isSet ? QStringLiteral("*") : QString()));
    }
    // Fonts are set on the items when they are made, so a new look generation has to force new
    // items.
    signature.append(QString::number(AppLook::current().generation()));
    // Must be set before the first change to the list, since clear() and setCurrentItem() can both
    // emit currentItemChanged. Both ways out of the method have to reset it, or later clicks would
    // be ignored.
    m_rebuilding = true;
    if (signature == m_listSignature) {
        // Stays null when there is no key or no row has it; setCurrentItem() then clears the
        // highlight.
        QListWidgetItem *current = nullptr;
        for (int i = 0; i < m_list->count(); ++i) {
            if (selectedKey && m_list->item(i)->data(kKeyRole).toString() == *selectedKey)
                current = m_list->item(i);
        }
        if (m_list->currentItem() != current)
            m_list->setCurrentItem(current);
        m_rebuilding = false;
        return;
    }
    m_listSignature = signature;
    m_list->clear();
    QListWidgetItem *current = nullptr;
    for (const BoardPromptsModel::Section &section : sections) {
        auto *header = new QListWidgetItem(section.name, m_list);
        // Without flags the header can be neither selected nor made current by a click or the
        // arrow keys.
        header->setFlags(Qt::NoItemFlags);
        header->setSizeHint(QSize(0, 26));
        QFont font = appFont(TextStyle::caption, FontWeight::semibold);
        header->setFont(font);
        for (const BoardConfigSetting &prompt : section.prompts) {
            auto *item = new QListWidgetItem(BoardSettingNames::prompt(prompt).title, m_list);
            item->setData(kKeyRole, prompt.key);
            item->setData(kEditedRole, prompt.isSet);
            item->setFont(appFont(TextStyle::callout));
            item->setSizeHint(QSize(0, 24));
            // The dot exists only as paint, so a screen reader needs the word.
            if (prompt.isSet)
                item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("Edited"));
            // An empty optional equals no key, so nothing is highlighted without a selection.
            if (selectedKey == prompt.key)
                current = item;
        }
    }
    m_list->setCurrentItem(current);
    m_rebuilding = false;
}

void BoardPromptsView::refresh()
{
    rebuildList();
    if (const std::optional<BoardConfigSetting> prompt = m_model->selected()) {
        // The editor is filled before it is raised, so it does not come up with the previous
        // prompt's text.
        m_editor->setPrompt(*prompt);
        m_body->setCurrentWidget(m_editor);
    } else {
        m_body->setCurrentWidget(m_hint);
    }
}

void BoardPromptsView::askLeave()
{
    // One question at a time: a repeated leaveAsked while the box is open changes nothing.
    if (m_question)
        return;
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("boardPrompts.leaveQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(m_model->leaveQuestion());
    QPushButton *save = nullptr;
    if (m_model->leaveOffersSave()) {
        save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        save->setObjectName(QStringLiteral("boardPrompts.leave.save"));
    }
    QPushButton *discard = box->addButton(QStringLiteral("Discard changes"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("boardPrompts.leave.discard"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("boardPrompts.leave.cancel"));
    // Return and Escape both land on Cancel, so neither key discards the edit by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QPointer<BoardPromptsView> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, save, discard] {
        if (!self)
            return;
        QAbstractButton *clicked = box->clickedButton();
        // `save` is null when saving is not offered, and clickedButton() is null when the box
        // finished without a button. Without the first test those two nulls would match and count
        // as Save; as it is, that case falls through to cancel.
        const BoardPromptsModel::LeaveAnswer answer = clicked && clicked == save
            ? BoardPromptsModel::LeaveAnswer::save
            : clicked == discard ? BoardPromptsModel::LeaveAnswer::discard
                                 : BoardPromptsModel::LeaveAnswer::cancel;
        self->m_model->answerLeave(answer);
    });
    m_question = box;
    SheetPresentation::open(box);
}

void BoardPromptsView::applyLook()
{
    m_title->setFont(appFont(TextStyle::headline));
    m_back->setTextStyle(TextStyle::body);
    m_hint->setFont(appFont(TextStyle::callout));
    m_footer->setFont(appFont(TextStyle::caption));
    const QColor line = AppPalette::system(SystemColor::separator, AppLook::current().isDark());
    for (QWidget *d : std::as_const(m_dividers)) {
        QPalette p = d->palette();
        p.setColor(QPalette::Window, line);
        d->setPalette(p);
    }
    // The rows carry their own fonts, so they go through the signature check again under the
    // current generation.
    rebuildList();
}

} // namespace halvery
