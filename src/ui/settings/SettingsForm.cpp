/*
 * Supplies the building blocks of the settings pages: a section with a header, a painted panel and
 * an optional footer, the rows inside the panel, and helpers for captions. Callers make a section
 * and then add rows, switches and captions in the order they should appear, as each is appended to
 * the panel's layout and becomes a child of the panel. A missing caption comes in as nullopt and
 * goes out as a null pointer, with no widget made.
 */
#include "ui/settings/SettingsForm.h"

#include "ui/kit/KeptTextLabel.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/kit/TallRoundedRect.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// The rounded panel behind a section's rows.
class FormPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The look is read at each paint, so an update() is enough after a look change.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        QColor fill = dark ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10);
        p.setPen(AppPalette::system(SystemColor::separator, dark));
        p.setBrush(fill);
        // The half-pixel inset keeps the 1-pixel outline inside the widget and centred on whole
        // pixels, so it isn't cut at the edges.
        paintTallRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    }
};

} // namespace

SettingsFormRow::SettingsFormRow(const QString &key, const QString &title, QWidget *control, QWidget *parent)
    : QWidget(parent)
    , m_line(new QHBoxLayout(this))
    , m_title(new KeptTextLabel(title, this))
{
    setObjectName(key);
    SettingsRowTag::tag(this, key);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(8);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_line->addWidget(m_title);
    m_line->addStretch(1);
    // Without a control the row is just its title.
    if (control) {
        control->setParent(this);
        m_line->addWidget(control);
    }
}

SettingsFormSection::SettingsFormSection(const QString &header, const QString &sectionName, QWidget *parent)
    : QWidget(parent)
    , m_header(new KeptTextLabel(header, this))
    , m_panel(new FormPanel(this))
    , m_rows(new QVBoxLayout(m_panel))
    , m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settings.section.") + sectionName);
    m_header->setObjectName(QStringLiteral("settings.sectionHeader"));
    m_header->setTextFormat(Qt::PlainText);
    SettingsRowTag::tagSection(m_header, sectionName);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(6);
    m_outer->addWidget(m_header);
    m_outer->addWidget(m_panel);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(6);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SettingsFormSection::applyLook);
    applyLook();
}

// Runs from the constructor and on a look change. The header's font has to be set anew, while the
// panel keeps no colours and needs only a repaint.
void SettingsFormSection::applyLook()
{
    m_header->setFont(appFont(TextStyle::headline));
    m_panel->update();
}

QWidget *SettingsFormSection::add(QWidget *widget, int indent)
{
    // Set before the indent branch: the inner layout has no parent widget when the widget goes in,
    // so it couldn't adopt it.
    widget->setParent(m_panel);
    if (indent > 0) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addSpacing(indent);
        line->addWidget(widget, 1);
        m_rows->addLayout(line);
        return widget;
    }
    m_rows->addWidget(widget);
    return widget;
}

QCheckBox *SettingsFormSection::addToggle(const QString &key, const QString &title, int indent)
{
    auto *toggle = new QCheckBox(title);
    toggle->setObjectName(key);
    SettingsRowTag::tag(toggle, key);
    add(toggle, indent);
    return toggle;
}

QLabel *SettingsFormSection::addCaption(const std::optional<QString> &text, int indent)
{
    QLabel *caption = settingsCaptionText(text, m_panel);
    if (caption)
        add(caption, indent);
    return caption;
}

void SettingsFormSection::setFooter(const QList<std::optional<QString>> &captions)
{
    // Deleting the old footer also takes it out of the layout, and a null one at the first call is
    // fine. The next line replaces the pointer in either case, so it doesn't dangle.
    delete m_footer;
    m_footer = settingsFooterCaptions(captions, this);
    if (m_footer) {
        m_footer->setContentsMargins(4, 0, 4, 0);
        m_outer->addWidget(m_footer);
    }
}

QLabel *settingsCaptionText(const std::optional<QString> &text, QWidget *parent)
{
    // Only nullopt means no caption; an empty string still makes a label.
    if (!text)
        return nullptr;
    QLabel *label = formCaption(*text, TextTone::secondary, parent);
    label->setObjectName(QStringLiteral("settings.caption"));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QWidget *settingsFooterCaptions(const QList<std::optional<QString>> &captions, QWidget *parent)
{
    QStringList lines;
    for (const std::optional<QString> &caption : captions) {
        if (caption)
            lines.append(*caption);
    }
    // Checked before the column is made, so a list of missing captions leaves no empty widget and
    // no gap under the panel.
    if (lines.isEmpty())
        return nullptr;
    auto *column = new QWidget(parent);
    column->setObjectName(QStringLiteral("settings.footer"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const QString &line : lines)
        layout->addWidget(settingsCaptionText(line, column));
    return column;
}

} // namespace halvery
