#include "ui/board/pane/EmptyBoard.h"

#include "ui/kit/PointerSelectable.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace halvery {

namespace {

class Glyph : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(rect()), QStringLiteral("square.dashed"),
            AppPalette::system(SystemColor::tertiaryLabel, AppLook::current().isDark()));
    }
};

// A wrapped text centred in a column at most its maximum width wide. A wrapped
// label asks for about half the width it could take, and a centred item gets
// the width it asks for but the height for the layout's whole width: the text
// would wrap into more lines than it has room for. This one asks for the whole
// column and measures its height at the width it gets.
class ColumnLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const int width = maximumWidth();
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};

QString emptyBoardLabelStyle(SystemColor color, bool isDark)
{
    return QStringLiteral("color: %1; background: transparent;").arg(AppPalette::system(color, isDark).name());
}

} // namespace

EmptyBoard::EmptyBoard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("board.empty"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_glyph = new Glyph(this);
    m_glyph->setFixedSize(kGlyph, kGlyph);
    layout->addWidget(m_glyph, 0, Qt::AlignHCenter);
    m_title = new QLabel(title(), this);
    m_title->setObjectName(QStringLiteral("board.empty.title"));
    m_title->setAlignment(Qt::AlignCenter);
    selectableByPointer(m_title);
    layout->addWidget(m_title);
    m_description = new ColumnLabel(description(), this);
    m_description->setObjectName(QStringLiteral("board.empty.description"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(420);
    selectableByPointer(m_description);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &EmptyBoard::applyLook);
    applyLook();
}

QString EmptyBoard::title()
{
    return QStringLiteral("No board yet");
}

QString EmptyBoard::description()
{
    return QStringLiteral("The session's board shows here once it writes one: blocks of progress and questions, picks "
                          "you answer, and checks it runs.");
}

void EmptyBoard::applyLook()
{
    const AppLook &look = AppLook::current();
    m_title->setFont(look.font(TextStyle::title3, FontWeight::semibold));
    m_title->setStyleSheet(emptyBoardLabelStyle(SystemColor::secondaryLabel, look.isDark()));
    m_description->setFont(look.font(TextStyle::callout));
    m_description->setStyleSheet(emptyBoardLabelStyle(SystemColor::tertiaryLabel, look.isDark()));
    update();
}

} // namespace halvery
