/*
 * Builds the licences list and the page for one entry, both from Acknowledgement values passed in.
 * The list groups the entries by part and gives each a painted row; a click hands that row's own
 * copy of the entry to the open callback, so the list itself never creates a licence page. The
 * page tests the entry's source with sourceURL() to choose between a link and plain text, then
 * puts the licence text in a view that scrolls separately. Both widgets are filled once, in their
 * constructors, and have no way to refresh: changed entries need a new widget.
 */
#include "ui/settings/AcknowledgementsView.h"

#include "ui/kit/PointerSelectable.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/kit/Symbols.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// An entry of the list, one navigation row: its name, its version and a
// chevron, painted, so the whole row takes the click, Space, Return and a
// screen reader's press, and it is read by its name and version alone.
class LicenseRow final : public QAbstractButton
{
public:
    explicit LicenseRow(const Acknowledgement &entry)
        : m_name(entry.name)
        , m_version(entry.version)
    {
        setObjectName(QStringLiteral("acknowledgement.") + entry.id());
        SettingsRowTag::tag(this, QStringLiteral("acknowledgement.") + entry.id());
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // With a version the row is read as "zlib, 1.3"; without one the name stands alone, with
        // no trailing comma.
        setAccessibleName(m_version.isEmpty() ? m_name : m_name + QStringLiteral(", ") + m_version);
        // The hint is measured with the app's fonts, so a changed look can change the row's height
        // as well as its colours: the layout has to ask again, and a repaint alone would not do.
        connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
            updateGeometry();
            update();
        });
    }

    QSize sizeHint() const override
    {
        const QFontMetrics name(appFont(TextStyle::body));
        const QFontMetrics version(appFont(TextStyle::caption));
        // The fixed parts add up to 6 + 8 + 8 + 11 + 6 = 39 points on top of the two texts, in the
        // order paintEvent() lays them out.
        const int width = kPadding + name.horizontalAdvance(m_name) + kGap + version.horizontalAdvance(m_version) + kGap
            + int(kChevron) + kPadding;
        return { width, std::max(name.height(), int(kChevron)) + 2 * kVerticalPadding };
    }
    // Narrow enough that a long name never forces the list wider, 2 * 6 + 11 = 23 points: the
    // texts elide instead. The height stays that of the full hint.
    QSize minimumSizeHint() const override { return { 2 * kPadding + int(kChevron), sizeHint().height() }; }

protected:
    // Lays the row out from the right: chevron, then version, then the name in what is left. In a
    // row 300 wide the content runs from 6 to 294 and the chevron starts at 283. A long version is
    // cut to half the content, 144, and spans 131 to 275, which leaves the name 131 - 8 - 6 = 117.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppLook::current().isDark();
        const QRectF bounds(rect());
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppPalette::color(PaletteColor::pressedFill, dark));
            p.drawRoundedRect(bounds, 6, 6);
        }
        const QRectF content = bounds.adjusted(kPadding, 0, -kPadding, 0);
        const QRectF chevron(content.right() - kChevron, content.center().y() - kChevron / 2, kChevron, kChevron);
        Symbols::paint(
            p, chevron, QStringLiteral("chevron.right"), AppPalette::system(SystemColor::tertiaryLabel, dark));
        const QFont versionFont = appFont(TextStyle::caption);
        const QFontMetrics versionMetrics(versionFont);
        const double versionWidth = std::min<double>(versionMetrics.horizontalAdvance(m_version), content.width() / 2);
        const QRectF version(chevron.left() - kGap - versionWidth, content.top(), versionWidth, content.height());
        p.setFont(versionFont);
        p.setPen(AppPalette::system(SystemColor::secondaryLabel, dark));
        p.drawText(version, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
            versionMetrics.elidedText(m_version, Qt::ElideRight, int(versionWidth)));
        const QFont nameFont = appFont(TextStyle::body);
        // In a very narrow row the version's left edge can fall before the content's; the floor of
        // 0 keeps the name's width from going negative.
        const QRectF name(
            content.left(), content.top(), std::max(0.0, version.left() - kGap - content.left()), content.height());
        p.setFont(nameFont);
        p.setPen(AppPalette::system(SystemColor::label, dark));
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(name.width())));
    }

private:
    // Shared by sizeHint() and paintEvent(); a gap added to only one of them would make texts
    // elide at the hinted width.
    static constexpr int kPadding = 6;
    static constexpr int kVerticalPadding = 4;
    static constexpr int kGap = 8;
    static constexpr double kChevron = 11;

    QString m_name;
    QString m_version;
};

} // namespace

AcknowledgementsView::AcknowledgementsView(const QList<Acknowledgement> &entries, Open open, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("acknowledgements.list"));
    SettingsRowTag::tag(this, QStringLiteral("licenses"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(16);
    if (entries.isEmpty()) {
        auto *notice = new QWidget(body);
        notice->setObjectName(QStringLiteral("acknowledgements.empty"));
        auto *lines = new QVBoxLayout(notice);
        auto *title = formHeader(QStringLiteral("No licenses"), notice);
        title->setAlignment(Qt::AlignCenter);
        lines->addWidget(title);
        QLabel *text
            = formCaption(QStringLiteral("This build bundled no acknowledgement file."), TextTone::secondary, notice);
        text->setAlignment(Qt::AlignCenter);
        lines->addWidget(text);
        column->addWidget(notice);
    }
    // The order here is the order on screen. The first string selects the entries and names the
    // section, the second is the header shown.
    const std::pair<const char *, const char *> parts[] = { { "app", "App" }, { "server", "Server" } };
    for (const auto &[part, header] : parts) {
        const QList<Acknowledgement> shown = Acknowledgements::ofPart(entries, QString::fromUtf8(part));
        if (shown.isEmpty())
            continue;
        auto *section = new SettingsFormSection(QString::fromUtf8(header), QString::fromUtf8(part), body);
        section->setObjectName(QStringLiteral("acknowledgements.") + QString::fromUtf8(part));
        for (const Acknowledgement &entry : shown) {
            auto *row = new LicenseRow(entry);
            // Both are captured by value, since the entries and the callback passed to the
            // constructor may be gone by the time of a click. An empty callback makes the click do
            // nothing.
            QObject::connect(row, &QAbstractButton::clicked, row, [open, entry] {
                if (open)
                    open(entry);
            });
            section->add(row);
        }
        column->addWidget(section);
    }
    column->addStretch(1);
    // Set only once body has its layout: a layout added after setWidget() would leave the content
    // unshown. The scroll area takes ownership of body here.
    scroll->setWidget(body);
    QuietScrollBar::quiet(scroll);
}

// Accepts only an absolute web address with a host, ignoring spaces around it. A bare host and
// path has no scheme, and "http:" followed by a plain word has no host, so both give none and the
// page shows them as text.
std::optional<QUrl> AcknowledgementLicensePage::sourceURL(const QString &source)
{
    const QUrl url(source.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

AcknowledgementLicensePage::AcknowledgementLicensePage(const Acknowledgement &entry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("acknowledgements.license"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);
    QLabel *source = nullptr;
    if (const std::optional<QUrl> url = sourceURL(entry.source)) {
        source = new QLabel(this);
        source->setTextFormat(Qt::RichText);
        // Both values go through one arg() call, which fills the markers in a single pass. Chained
        // calls would take the "%2" of an encoded "%2F" in the address for the second marker.
        // Escaping keeps quotes and angle brackets in the source from ending the attribute or
        // adding markup.
        source->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(url->toString(QUrl::FullyEncoded).toHtmlEscaped(), entry.source.toHtmlEscaped()));
        source->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        source->setOpenExternalLinks(true);
        source->setObjectName(QStringLiteral("acknowledgements.sourceLink"));
    } else {
        source = new QLabel(entry.source, this);
        // Without this QLabel guesses the format, and a source that looks like HTML would be
        // rendered instead of shown as written.
        source->setTextFormat(Qt::PlainText);
        selectableByPointer(source);
        source->setObjectName(QStringLiteral("acknowledgements.source"));
    }
    source->setWordWrap(true);
    column->addWidget(source);
    // A licence runs to more than 100,000 characters: a plain text view lays
    // out only the lines in view, so opening the page and resizing it cost
    // what the visible lines cost (a word-wrapped label laid out the whole
    // text each time, over a second). It scrolls itself, below the source.
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("acknowledgements.licenseText"));
    m_text->setAccessibleName(entry.name + QStringLiteral(" license"));
    m_text->setReadOnly(true);
    // Follows setReadOnly(), which sets the interaction flags itself; in the other order keyboard
    // selection would be lost.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks even inside a long unbroken word, so no line is wider than the view and the hidden
    // horizontal bar cuts nothing off.
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFont(appFont(TextStyle::body));
    m_text->document()->setDocumentMargin(0);
    // On the page's own background, as the text it replaces.
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_text->setPlainText(entry.licenseText);
    // The stretch gives the text all the height the source leaves.
    column->addWidget(m_text, 1);
    QuietScrollBar::quiet(m_text);
}

} // namespace halvery
