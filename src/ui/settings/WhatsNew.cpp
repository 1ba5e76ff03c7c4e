/*
 * Shows the release notes in a sheet and marks the label while a newer release is unseen. One
 * stored integer ties the parts together: the sheet writes the latest release number when it is
 * shown, and the label listens for that settings key and works out its badge again. The button
 * wraps the label and comes into being only through make(), which first checks that the notes
 * load. The notes are a Qt resource, so ensureResources() has to run before they are read.
 */
#include "ui/settings/WhatsNew.h"

#include "store/settings/ReleaseNotes.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

// Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace; this
// wrapper stays at global scope for that reason.
static void initSettingsResources()
{
    Q_INIT_RESOURCE(SettingsResources);
}

namespace halvery {

namespace {

QColor whatsNewSecondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default, so text that looks like HTML would be rendered as
    // markup. Plain text shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// A line's bullet: drawn, not read (a screen reader reads the line itself).
class BulletMark final : public QWidget
{
public:
    explicit BulletMark(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The size comes from the same body font that paintEvent() uses. The height is one text
        // line, so beside an entry that wraps the bullet stays level with the first line.
        const QFontMetrics metrics(appFont(TextStyle::body));
        setFixedSize(metrics.horizontalAdvance(QStringLiteral("\u2022")) + 1, metrics.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(appFont(TextStyle::body));
        p.setPen(whatsNewSecondary());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("\u2022"));
    }
};

} // namespace

void WhatsNew::ensureResources()
{
    // A function-local static is initialised once, on the first call, even with several threads.
    // The comma expression runs the registration and then yields the bool to store.
    static const bool done = (initSettingsResources(), true);
    Q_UNUSED(done);
}

bool WhatsNew::hasNotes()
{
    ensureResources();
    return ReleaseNotes::load().has_value();
}

qint64 WhatsNew::lastSeen()
{
    return SettingsPreferences::intValue(kLastSeenKey);
}

bool WhatsNew::hasNewer()
{
    ensureResources();
    const std::optional<qint64> latest = ReleaseNotes::latestNumber();
    // With latest 12 and last seen 11 this is true; with both at 12 it is false. Notes without a
    // latest number never count as newer.
    return latest && lastSeen() < *latest;
}

// ---------------------------------------------------------------- label

WhatsNewLabel::WhatsNewLabel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("whatsNew.label"));
    // Mouse events fall through to the parent, so inside WhatsNewButton a click on the text
    // reaches the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, this, [this](const QString &key) {
        if (key == WhatsNew::kLastSeenKey)
            refresh();
    });
    // The text and dot colours are read from the current look while painting, so a look change
    // needs no stored colour to be updated, just the repaint that refresh() requests.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &WhatsNewLabel::refresh);
    refresh();
}

QString WhatsNewLabel::text() const
{
    WhatsNew::ensureResources();
    const std::optional<qint64> latest = ReleaseNotes::latestNumber();
    return latest ? QStringLiteral("What's New · %1").arg(*latest) : QStringLiteral("What's New");
}

void WhatsNewLabel::refresh()
{
    m_badge = WhatsNew::hasNewer();
    setAccessibleName(text());
    setAccessibleDescription(m_badge ? QStringLiteral("New") : QString());
    // The badge changes the width in sizeHint(), so the layout has to ask for it again; a repaint
    // alone would leave the dot outside the old width.
    updateGeometry();
    update();
}

QSize WhatsNewLabel::sizeHint() const
{
    const QFontMetrics metrics(appFont(TextStyle::caption));
    // The gap of 8 and the dot's diameter must match paintEvent(), which starts the dot at
    // textWidth + 8. For a text 90 px wide the badge begins at 98, and the hint is 98 plus the
    // diameter.
    const int width = metrics.horizontalAdvance(text()) + (m_badge ? 8 + int(StatusDot::kDiameter) : 0);
    return { width, metrics.height() };
}

void WhatsNewLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(TextStyle::caption);
    p.setFont(font);
    p.setPen(whatsNewSecondary());
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    p.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_badge) {
        const StatusDot dot { AppLook::current().accent(), QStringLiteral("New") };
        dot.paint(p, QRectF(textWidth + 8, 0, StatusDot::kDiameter, height()), appFont(TextStyle::caption2),
            whatsNewSecondary());
    }
}

// ---------------------------------------------------------------- button

WhatsNewButton *WhatsNewButton::make(std::function<void()> open, QWidget *parent)
{
    // Callers must be ready for null here and leave the button out of their layout.
    if (!WhatsNew::hasNotes())
        return nullptr;
    return new WhatsNewButton(std::move(open), parent);
}

WhatsNewButton::WhatsNewButton(std::function<void()> open, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(new WhatsNewLabel(this))
{
    setObjectName(QStringLiteral("whatsNew.button"));
    setCursor(Qt::PointingHandCursor);
    hoverHelp(this, ButtonHelp::whatsNew);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setAccessibleName(m_label->text());
    // Calling an empty std::function throws, so the callback is tested first.
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
}

QSize WhatsNewButton::sizeHint() const
{
    return m_label->sizeHint();
}

// QAbstractButton leaves paintEvent() pure virtual, so an override is required. It is empty
// because the child label draws everything visible.
void WhatsNewButton::paintEvent(QPaintEvent *) { }

// ---------------------------------------------------------------- sheet

WhatsNewSheet::WhatsNewSheet(QWidget *parent)
    : TitledSheet(QStringLiteral("What's New"), parent)
{
    WhatsNew::ensureResources();
    setMinSize(QSize(460, 560));
    setDoneIsDefaultAction(true);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("whatsNew.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("whatsNew.body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(14);
    // If the notes fail to load, the list is empty and the sheet opens with its title and no
    // releases.
    const QList<Release> releases
        = ReleaseNotes::newest(ReleaseNotes::load().value_or(QList<Release> {}), WhatsNew::kShownReleases);
    for (const Release &release : releases) {
        QString header = QStringLiteral("Release ") + QString::number(release.number);
        const QString date = ReleaseNotes::displayDate(release.date);
        // A release without a displayable date keeps the short header, "Release 12", with no
        // trailing separator.
        if (!date.isEmpty())
            header += QStringLiteral(" · ") + date;
        m_headers.append(header);
        auto *headerLabel = textLabel(header, appFont(TextStyle::headline),
            AppPalette::system(SystemColor::label, AppLook::current().isDark()), body);
        headerLabel->setObjectName(QStringLiteral("whatsNew.release"));
        column->addWidget(headerLabel);
        for (const ReleaseSection &section : release.sectionsPlatformFirst(ReleaseNotes::kPlatform)) {
            auto *row = new QWidget(body);
            // The number keeps names apart when releases share a section title, as in "12:Fixes"
            // and "11:Fixes".
            row->setObjectName(QString::number(release.number) + u':' + section.title);
            auto *rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            rowLayout->setSpacing(6);
            rowLayout->addWidget(textLabel(
                section.title, appFont(TextStyle::subheadline, FontWeight::semibold), whatsNewSecondary(), row));
            for (const QString &line : section.lines) {
                auto *entry = new QHBoxLayout;
                entry->setSpacing(8);
                entry->addWidget(new BulletMark(row), 0, Qt::AlignTop);
                entry->addWidget(new MarkdownText(line, MarkdownText::Look::chat, row), 1);
                rowLayout->addLayout(entry);
            }
            column->addWidget(row);
        }
    }
    // The body grows to fill the scroll area, and this stretch takes the spare height; otherwise
    // short notes would be spread over the sheet.
    column->addStretch(1);
    scroll->setWidget(body);
    QuietScrollBar::quiet(scroll);
    setContent(scroll);
}

void WhatsNewSheet::showEvent(QShowEvent *event)
{
    // The number is stored on showing, not in the constructor, so a sheet that is built but not
    // shown leaves the badge alone. Once 12 is stored, hasNewer() is false until the notes hold 13
    // or higher.
    TitledSheet::showEvent(event);
    if (const std::optional<qint64> latest = ReleaseNotes::latestNumber())
        SettingsPreferences::setInt(WhatsNew::kLastSeenKey, *latest);
}

void WhatsNewSheet::installSheet(ShellViewFactories &factories)
{
    // The earlier factory is copied before it is replaced, and the lambda owns that copy. Calling
    // factories.sheet from inside the lambda would call the lambda itself without end. Other sheet
    // kinds go down the chain, and an empty earlier factory ends it with null.
    auto previous = factories.sheet;
    factories.sheet = [previous](const ShellSlotContext &context, ShellSheet kind) -> QWidget * {
        if (kind == ShellSheet::whatsNew)
            return new WhatsNewSheet(context.parent);
        return previous ? previous(context, kind) : nullptr;
    };
}

} // namespace halvery
