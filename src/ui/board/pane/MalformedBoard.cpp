/*
 * Lays out a scrolling page with a card of problem lines and a raw text that a toggle opens. The
 * constructor builds the fixed parts once; setBoard() replaces the problem labels and the raw
 * text, then runs applyLook() so that the new labels get their font and colour. applyLook() also
 * ends in placeColumn(), because the column's greatest width depends on the typography. The
 * problem labels are not kept in a list: they are found again as direct children of m_problems.
 */
#include "ui/board/pane/MalformedBoard.h"

#include "ui/board/BoardColumns.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

MalformedBoard::MalformedBoard(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("board.malformed"));
    setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so long lines wrap; with the horizontal bar off,
    // nothing could be reached by scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column = new QWidget(page);
    // The weights 1, 100 and 1 give the column nearly the whole width until it meets its maximum;
    // the two stretches then share the rest and centre it. With 1000 points to share and a maximum
    // of 700, about 150 are left on each side.
    pageLayout->addStretch(1);
    pageLayout->addWidget(m_column, 100);
    pageLayout->addStretch(1);
    auto *layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    m_card = new AlertCard(AlertCardKind::caution, QStringLiteral("exclamationmark.triangle.fill"), m_column);
    m_card->setObjectName(QStringLiteral("board.malformed.card"));
    m_card->setTitle(QStringLiteral("The board could not be read"));
    m_card->setFloating(false);
    // Direct QLabel children of this widget are taken to be problem lines by problemTexts() and
    // applyLook(), so a label for another purpose must not be put straight into it.
    m_problems = new QWidget;
    auto *problems = new QVBoxLayout(m_problems);
    problems->setContentsMargins(0, 0, 0, 0);
    problems->setSpacing(4);
    m_card->setContent(m_problems);
    layout->addWidget(m_card);

    m_rawToggle = new QToolButton(m_column);
    m_rawToggle->setObjectName(QStringLiteral("board.malformed.rawToggle"));
    m_rawToggle->setText(QStringLiteral("Raw board text"));
    m_rawToggle->setCheckable(true);
    m_rawToggle->setChecked(false);
    m_rawToggle->setAutoRaise(true);
    m_rawToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_rawToggle->setArrowType(Qt::RightArrow);
    m_rawToggle->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_rawToggle, 0, Qt::AlignLeft);
    m_raw = new QLabel(m_column);
    m_raw->setObjectName(QStringLiteral("board.malformed.raw"));
    // Plain text keeps markup in the board's source visible as typed; by default a QLabel may
    // render it as rich text.
    m_raw->setTextFormat(Qt::PlainText);
    m_raw->setWordWrap(true);
    m_raw->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_raw->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_raw->setContentsMargins(0, 4, 0, 0);
    // toggled is emitted on a change and not for the starting state, so the hidden text and the
    // right arrow are set by hand to match the unchecked button.
    m_raw->hide();
    layout->addWidget(m_raw);
    layout->addStretch(1);
    connect(m_rawToggle, &QToolButton::toggled, this, [this](bool open) {
        m_rawToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_raw->setVisible(open);
    });

    // The scroll area takes ownership of the page. This has to come before applyLook(), which
    // reaches the page through widget().
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    QuietScrollBar::quiet(this);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &MalformedBoard::applyLook);
    applyLook();
}

void MalformedBoard::setBoard(const BoardView &board)
{
    auto *layout = static_cast<QVBoxLayout *>(m_problems->layout());
    // takeAt() hands over the layout item but does not delete the label in it, so both are
    // deleted. Deleting at once, not with deleteLater(), keeps old labels out of the child
    // searches that follow.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &problem : board.problems) {
        auto *label = new QLabel(problem, m_problems);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        selectableByPointer(label);
        layout->addWidget(label);
    }
    // The toggle is left as it is, so a raw text that was open stays open and shows the new board.
    m_raw->setText(board.text);
    applyLook();
    m_card->updateGeometry();
}

QStringList MalformedBoard::problemTexts() const
{
    // The children come in the order they were made, which is the order of board.problems.
    QStringList texts;
    for (QLabel *label : m_problems->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        texts.append(label->text());
    return texts;
}

void MalformedBoard::applyLook()
{
    const AppLook &look = AppLook::current();
    const QString ink = AppPalette::system(SystemColor::label, look.isDark()).name();
    for (QLabel *label : m_problems->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        label->setFont(look.font(TextStyle::body));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink));
    }
    // The page carries the pane's ground behind the card.
    QPalette palette = widget()->palette();
    palette.setColor(QPalette::Window, AppPalette::system(SystemColor::windowBackground, look.isDark()));
    widget()->setPalette(palette);
    widget()->setAutoFillBackground(true);
    viewport()->update();
    m_raw->setFont(look.font(TextStyle::callout, std::nullopt, FontDesign::monospaced));
    m_raw->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink));
    m_rawToggle->setFont(look.font(TextStyle::body));
    m_rawToggle->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                                   .arg(AppPalette::system(SystemColor::secondaryLabel, look.isDark()).name()));
    placeColumn();
}

void MalformedBoard::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeColumn();
}

// The limit comes from the typography and not from the pane's width; fitting a narrower pane is
// left to the page layout. The width is cut to whole points and kept at 1 or more, so 699.6 gives
// 699 and 0.4 gives 1.
void MalformedBoard::placeColumn()
{
    const BoardTypography type { AppLook::current().typography(), std::nullopt };
    const double width = BoardColumnLayout::contentWidth(false, type, 0);
    m_column->setMaximumWidth(std::max(1, int(width)));
}

} // namespace halvery
