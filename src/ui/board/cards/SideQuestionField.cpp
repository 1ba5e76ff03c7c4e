#include "ui/board/cards/SideQuestionField.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FocusReturn.h"
#include "ui/kit/SideChip.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace halvery {

SideQuestionField::SideQuestionField(const QString &placeholder, bool hasSuperAsk, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("board.sideQuestion"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("board.sideQuestion.field"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_ask = new SideChip(QStringLiteral("Ask"), true, this);
    m_ask->setObjectName(QStringLiteral("board.sideQuestion.ask"));
    m_ask->setSystemImage(QStringLiteral("return"));
    m_ask->setHelp(ButtonHelpText::help(ButtonHelp::askThread));
    connect(m_ask, &QAbstractButton::clicked, this, [this] {
        if (onSubmit)
            onSubmit();
    });
    row->addWidget(m_ask);
    if (hasSuperAsk) {
        m_superAsk = new SideChip(QStringLiteral("Super Ask"), false, this);
        m_superAsk->setObjectName(QStringLiteral("board.sideQuestion.superAsk"));
        m_superAsk->setHelp(ButtonHelpText::help(ButtonHelp::superAskThread));
        connect(m_superAsk, &QAbstractButton::clicked, this, [this] {
            if (onSuperAsk)
                onSuperAsk();
        });
        row->addWidget(m_superAsk);
    }
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (onSubmit)
            onSubmit();
    });
    connect(m_edit, &QLineEdit::textChanged, this, &SideQuestionField::updateChips);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SideQuestionField::applyLook);
    applyLook();
    updateChips();
}

QString SideQuestionField::text() const
{
    return m_edit->text();
}

void SideQuestionField::setText(const QString &text)
{
    m_edit->setText(text);
}

void SideQuestionField::setFocusReturn(FocusReturn *back)
{
    m_focusReturn = back;
}

void SideQuestionField::applyLook()
{
    // The typed text follows the app's text size (View › Increase Font Size),
    // as the drawn field it lies over does.
    const QFont font = appFont(TextStyle::callout);
    if (m_edit->font() != font)
        m_edit->setFont(font);
    const bool dark = AppLook::current().isDark();
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                              .arg(AppPalette::system(SystemColor::label, dark).name()));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, AppPalette::system(SystemColor::tertiaryLabel, dark));
    m_edit->setPalette(palette);
    update();
}

void SideQuestionField::updateChips()
{
    const bool hasText = !m_edit->text().trimmed().isEmpty();
    m_ask->setEnabled(hasText);
    if (m_superAsk)
        m_superAsk->setEnabled(hasText);
}

void SideQuestionField::escape()
{
    m_edit->clear();
    if (m_focusReturn)
        m_focusReturn->giveBack();
    // The focus leaves the field even when the fallback moves it later.
    if (m_edit->hasFocus())
        m_edit->clearFocus();
    if (onEscape)
        onEscape();
}

bool SideQuestionField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                // Escape belongs to the field, not to a shortcut of the window.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                escape();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SideQuestionField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusOnAppear)
        return;
    // Once the field is in the window.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_edit->setFocus(Qt::OtherFocusReason);
    });
}

void SideQuestionField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    QPainterPath box;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    box.addRoundedRect(r, 6, 6);
    p.fillPath(box, AppPalette::system(SystemColor::controlBackground, dark));
    QColor line = AppPalette::system(SystemColor::secondaryLabel, dark);
    line.setAlphaF(0.3);
    p.setPen(QPen(line, 1));
    p.drawPath(box);
}

} // namespace halvery
