/*
 * Builds and paints one line of the tray plus the comment box beneath it. The row decides nothing
 * itself: setContent() spreads a Content over the child widgets, and clicks leave through
 * onAddComment and onRemove for the owner to act on. Fonts are set by applyLook(), while the
 * painted colours are read from the current look at each paint, so a change of look needs both
 * applyLook() and a repaint.
 */
#include "ui/composer/picks/PicksTrayRow.h"

#include "ui/composer/picks/PickCommentField.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Read afresh on each call and not stored, so the next paint picks up a changed accent.
QColor tint()
{
    return AppLook::current().accent();
}

} // namespace

// The answer on its capsule: callout, semibold, monospaced, 8 by 2 inside.
class PicksTrayRow::Capsule : public QWidget
{
public:
    using QWidget::QWidget;
    // The check mark becomes part of the text, so sizeHint() makes room for it. The width follows
    // the text, hence updateGeometry() as well as a repaint.
    void set(const QString &answer, bool isCheck)
    {
        m_text = isCheck ? answer + QStringLiteral(" \u2713") : answer;
        m_isCheck = isCheck;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // 8 on each side gives the 16, 2 above and below the 4. Rounding up keeps the last glyph
        // whole: a text 20.3 wide and 15.2 high asks for 37 by 20.
        const QFontMetricsF m(font());
        return { int(std::ceil(m.horizontalAdvance(m_text) + 16)), int(std::ceil(m.height() + 4)) };
    }
    // The capsule refuses to shrink below its text; in a narrow row the option text gives way
    // instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        const QColor green = AppPalette::color(PaletteColor::green, dark);
        const QColor ink = m_isCheck ? green : AppPalette::system(SystemColor::label, dark);
        const QRectF r = QRectF(rect());
        QPainterPath path;
        // A radius of half the height turns both ends into half circles.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, withAlpha(m_isCheck ? green : tint(), 0.2));
        p.setFont(font());
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_isCheck = false;
};

// The option's text on one line, cut at the tail, taking the rest of the width.
class PicksTrayRow::OptionText : public QWidget
{
public:
    explicit OptionText(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The size hint does not depend on the text, so a repaint is enough. The accessible name keeps
    // the full text even when the painted one is cut.
    void set(const QString &text, bool secondary)
    {
        m_text = text;
        m_secondary = secondary;
        setAccessibleName(text);
        update();
    }
    [[nodiscard]] const QString &text() const { return m_text; }
    // A fixed hint of 40 and a minimum of 0 keep a long option from widening the row; its real
    // width comes from the stretch in the row's layout.
    QSize sizeHint() const override { return { 40, int(std::ceil(QFontMetricsF(font()).height())) }; }
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool dark = AppLook::current().isDark();
        p.setFont(font());
        p.setPen(AppPalette::system(m_secondary ? SystemColor::secondaryLabel : SystemColor::label, dark));
        // Cut at paint time against the current width, so a resize shows more or less of the text
        // without another set().
        const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
    bool m_secondary = false;
};

namespace {

// The comment field's frame: accent 0.08 with a 0.5-point chip border, radius 6.
class FieldFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half the pen's width on each side: the stroke is centred on the path, and without the
        // inset its outer half would be clipped.
        const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.fillPath(path, withAlpha(tint(), 0.08));
        p.setPen(QPen(AppPalette::color(PaletteColor::chipBorder, AppLook::current().isDark()), 0.5));
        p.drawPath(path);
    }
};

} // namespace

PicksTrayRow::PicksTrayRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picks.row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 3, 4, 3);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_capsule = new Capsule(this);
    m_capsule->setObjectName(QStringLiteral("picks.answer"));
    line->addWidget(m_capsule);
    m_text = new OptionText(this);
    m_text->setObjectName(QStringLiteral("picks.optionText"));
    // The only stretch in the line, so spare width goes to the option text and the buttons stay at
    // the right edge.
    line->addWidget(m_text, 1);
    m_addComment = new KitButton(KitButton::Look::line, this);
    m_addComment->setObjectName(QStringLiteral("picks.addComment"));
    m_addComment->setText(QStringLiteral("Add comment"));
    m_addComment->setTextStyle(TextStyle::caption);
    // Handed over as a function and not as a colour, so the accent is not fixed at construction.
    m_addComment->setForeground([] { return tint(); });
    hoverHelp(m_addComment, ButtonHelp::addPickComment);
    connect(m_addComment, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a row without an owner's callback ignores the
        // click.
        if (onAddComment)
            onAddComment();
    });
    line->addWidget(m_addComment);
    m_remove = new KitButton(KitButton::Look::glyph, this);
    m_remove->setObjectName(QStringLiteral("picks.remove"));
    m_remove->setSymbol(QStringLiteral("xmark.circle.fill"), 14);
    m_remove->setFrameSize(QSize(18, 18));
    hoverHelp(m_remove, ButtonHelp::removePick);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (onRemove)
            onRemove();
    });
    line->addWidget(m_remove);
    column->addLayout(line);

    m_fieldFrame = new FieldFrame(this);
    m_fieldFrame->setObjectName(QStringLiteral("picks.commentFrame"));
    auto *frameLayout = new QVBoxLayout(m_fieldFrame);
    frameLayout->setContentsMargins(8, 4, 8, 4);
    m_field = new PickCommentField(m_fieldFrame);
    frameLayout->addWidget(m_field);
    column->addWidget(m_fieldFrame);
    // Hidden until setContent() asks for the field, so a new row starts as a single line.
    m_fieldFrame->hide();
    // Comes last because it reaches into the capsule, the text and the field, which must all
    // exist.
    applyLook();
}

void PicksTrayRow::applyLook()
{
    m_capsule->setFont(AppLook::current().font(TextStyle::callout, FontWeight::semibold, FontDesign::monospaced));
    m_text->setFont(AppLook::current().font(TextStyle::callout));
    m_field->applyLook();
}

// A missing option wins over isCheck. A check item with the text "Ship it" reads "checked: Ship
// it".
QString PicksTrayRow::optionLine(const Content &content)
{
    if (!content.optionText)
        return QStringLiteral("Option no longer on the board");
    return content.isCheck ? QStringLiteral("checked: ") + *content.optionText : *content.optionText;
}

void PicksTrayRow::setContent(const Content &content)
{
    // Compared before m_content is overwritten, or the change could no longer be seen.
    const bool focusChanged = content.isFocused != m_content.isFocused;
    m_content = content;
    // An option that left the board loses its green and its check mark even if isCheck is set; its
    // replacement line is drawn in the secondary colour.
    const bool isCheck = content.isCheck && content.optionText;
    m_capsule->set(content.answer, isCheck);
    m_text->set(optionLine(content), !content.optionText);
    m_remove->setAccessibleName(QStringLiteral("Remove pick ") + content.answer);
    // The button and the field take turns: exactly one of them is asked to show.
    m_addComment->setVisible(!content.fieldShown);
    m_addComment->setEnabled(!content.isDisabled);
    m_field->setDisabled(content.isDisabled);
    // Runs on each refresh, also while the user types; the field leaves equal text alone, so the
    // cursor does not jump.
    m_field->setText(content.comment);
    m_fieldFrame->setVisible(content.fieldShown);
    // Only the focus border is painted by the row itself; the children take care of their own
    // repaints.
    if (focusChanged)
        update();
}

void PicksTrayRow::paintEvent(QPaintEvent *)
{
    if (!m_content.isFocused)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half of the 1.5 pen, so the border stays inside the row.
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    p.setPen(QPen(tint(), 1.5));
    p.drawPath(path);
}

} // namespace halvery
