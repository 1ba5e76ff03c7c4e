/*
 * Shows and hides a one-line question row from shared session state and sends what is typed in it.
 * The connections made in the constructor bring changes of the open flag, the board and read-only
 * mode to refresh(), which compares the wanted visibility with the present one. submit() and
 * close() do not hide the widget themselves: close() empties the field and turns the session's
 * open flag off, and the hiding follows when that change reaches refresh(). Resizes, pane changes
 * and look changes all end in placeRow(), which turns the reading column into margins.
 */
#include "ui/board/pane/BtwInputSlot.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FocusReturn.h"
#include "ui/kit/KitButton.h"
#include "ui/shell/PaneLayout.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

// isSuper picks the key and leaves the text alone: "  why?  " becomes "why?" under either key,
// while "   " gives nullopt, which submit() treats as a wish to close.
std::optional<BtwSubmit> BtwSubmit::of(const QString &typed, bool isSuper)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return BtwSubmit { isSuper ? QStringLiteral("super-btw-input") : QStringLiteral("btw-input"), text };
}

BtwInputSlot::BtwInputSlot(AppStore &store, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(std::move(sessionID))
{
    setObjectName(QStringLiteral("board.btwInput"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setSpacing(8);
    m_label = new QLabel(QStringLiteral("btw"), m_row);
    m_label->setObjectName(QStringLiteral("board.btwInput.label"));
    row->addWidget(m_label);
    m_question = new SideQuestionField(QStringLiteral("side question to a fork of the session"), false, m_row);
    m_question->setObjectName(QStringLiteral("board.btwInput.question"));
    m_question->setFocusOnAppear(true);
    m_field = m_question->lineEdit();
    m_field->setObjectName(QStringLiteral("board.btwInput.field"));
    m_field->setAccessibleName(QStringLiteral("Side question"));
    m_question->onSubmit = [this] { submit(); };
    m_question->onEscape = [this] { close(); };
    row->addWidget(m_question, 1);
    m_close = new KitButton(KitButton::Look::glyph, m_row);
    m_close->setObjectName(QStringLiteral("board.btwInput.close"));
    m_close->setSymbol(QStringLiteral("xmark"), 11);
    m_close->setFrameSize(QSize(24, 24));
    m_close->setToolTip(ButtonHelpText::help(ButtonHelp::closePanel));
    m_close->setAccessibleName(QStringLiteral("Close"));
    connect(m_close, &QAbstractButton::clicked, this, &BtwInputSlot::close);
    row->addWidget(m_close);
    layout->addWidget(m_row);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    layout->addWidget(m_divider);
    // Gives the row its first margins. placeRow() reads the layout of m_row, so this cannot move
    // above the building of the row.
    setSinglePane(false);
    // Closing with the keyboard in the row gives it back to where the person typed before.
    m_focusReturn = new FocusReturn(
        this, [this] { state().incrementEditorFocusRequest(); }, FocusReturn::Control::input);
    // Escape gives the focus back before the row closes.
    m_question->setFocusReturn(m_focusReturn);

    // These two fields decide whether the row shows, so other session changes are passed over. The
    // connection is made once, to the state object the store gives at this point.
    connect(&state(), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::isBtwInputOpen || field == SessionState::Field::board)
            refresh();
    });
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            refresh();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BtwInputSlot::applyLook);
    applyLook();
    // Comes last because refresh() uses the close button, the field and m_focusReturn, and may
    // already show or hide the row.
    refresh();
}

SessionState &BtwInputSlot::state() const
{
    return m_store.state(m_id);
}

void BtwInputSlot::setSinglePane(bool singlePane)
{
    m_singlePane = singlePane;
    placeRow();
}

void BtwInputSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRow();
}

// Turns the column's left edge and width into margins. In a single pane 1000 wide with a column at
// 150 that is 700 wide, the leading margin is 150 + 10 = 160 and the trailing one 1000 - 150 - 700
// + 10 = 160. The trailing margin is held at 0 or more for a column that reaches past the pane.
void BtwInputSlot::placeRow()
{
    const AppTypography typography = AppLook::current().typography();
    const auto [left, width]
        = PaneLayout::singlePaneColumn(this->width(), m_singlePane, typography.baseSize, typography.dynamicScale);
    const int side = m_singlePane ? 10 : 16;
    const int leading = int(std::lround(left)) + side;
    const int trailing = std::max(0, int(std::lround(this->width() - left - width)) + side);
    const QMargins margins(leading, 8, trailing, 8);
    if (m_row->layout()->contentsMargins() != margins)
        m_row->layout()->setContentsMargins(margins);
}

void BtwInputSlot::refresh()
{
    SessionState &st = state();
    const std::optional<BoardView> board = st.board();
    // A board that stops allowing side questions hides the row but leaves the open flag set, so
    // the row comes back when a later board allows them again.
    const bool shows = st.isBtwInputOpen() && board && board->extras && board->extras->canBtw;
    // Stands before the early return, since read-only mode can change while the visibility stays
    // as it is.
    m_close->setEnabled(!m_store.isReadOnly());
    // isHidden() is the widget's own flag. isVisible() would also be false under a hidden parent,
    // and each later change would then show the row and take the focus again.
    if (shows == !isHidden())
        return;
    if (!shows) {
        m_focusReturn->hide();
        return;
    }
    show();
    // The field takes the keyboard when the row appears.
    m_field->setFocus(Qt::OtherFocusReason);
}

void BtwInputSlot::submit()
{
    const std::optional<BtwSubmit> send = BtwSubmit::of(m_field->text(), false);
    if (!send) {
        close();
        return;
    }
    // Read-only: the question stays typed.
    if (m_store.isReadOnly())
        return;
    // When the store holds the question for confirmation, this method neither sends nor closes:
    // the text stays in the field and the row stays open.
    if (m_store.holdForCacheConfirmation(m_id, PendingSend { PendingSend::BoardExtra { send->key, send->text } }))
        return;
    m_store.sendExtraInput(m_id, send->key, send->text);
    close();
}

void BtwInputSlot::close()
{
    // Hiding the row does not empty the field, so it is cleared here and the next opening starts
    // blank.
    m_field->clear();
    state().setIsBtwInputOpen(false);
}

void BtwInputSlot::applyLook()
{
    const AppLook &look = AppLook::current();
    QFont label = look.font(TextStyle::caption, std::nullopt, FontDesign::monospaced);
    m_label->setFont(label);
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(AppPalette::system(SystemColor::secondaryLabel, look.isDark()).name()));
    QPalette palette = m_divider->palette();
    palette.setColor(QPalette::Window, AppPalette::system(SystemColor::separator, look.isDark()));
    m_divider->setPalette(palette);
    // The column follows the text size.
    placeRow();
}

} // namespace halvery
