#include "ui/settings/AcknowledgementsView.h"

#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QUrl>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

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
        QLabel *text = formCaption(QStringLiteral("This build bundled no acknowledgement file."), TextTone::secondary, notice);
        text->setAlignment(Qt::AlignCenter);
        lines->addWidget(text);
        column->addWidget(notice);
    }
    const std::pair<const char *, const char *> parts[] = { { "app", "App" }, { "server", "Server" } };
    for (const auto &[part, header] : parts) {
        const QList<Acknowledgement> shown = Acknowledgements::ofPart(entries, QString::fromUtf8(part));
        if (shown.isEmpty())
            continue;
        auto *section = new SettingsFormSection(QString::fromUtf8(header), QString::fromUtf8(part), body);
        section->setObjectName(QStringLiteral("acknowledgements.") + QString::fromUtf8(part));
        for (const Acknowledgement &entry : shown) {
            auto *version = formCaption(entry.version, TextTone::secondary, nullptr, false);
            version->setTextInteractionFlags(Qt::NoTextInteraction);
            auto *row = new SettingsFormRow(QStringLiteral("acknowledgement.") + entry.id(), entry.name, version);
            auto *more = new QPushButton(QStringLiteral("›"), row);
            more->setObjectName(QStringLiteral("acknowledgement.open"));
            more->setFlat(true);
            more->setAutoDefault(false);
            more->setAccessibleName(entry.name);
            row->line()->addWidget(more);
            QObject::connect(more, &QPushButton::clicked, row, [open, entry] {
                if (open)
                    open(entry);
            });
            section->add(row);
        }
        column->addWidget(section);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    QuietScrollBar::quiet(scroll);
}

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
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    QLabel *source = nullptr;
    if (const std::optional<QUrl> url = sourceURL(entry.source)) {
        source = new QLabel(body);
        source->setTextFormat(Qt::RichText);
        source->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(url->toString(QUrl::FullyEncoded).toHtmlEscaped(), entry.source.toHtmlEscaped()));
        source->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        source->setOpenExternalLinks(true);
        source->setObjectName(QStringLiteral("acknowledgements.sourceLink"));
    } else {
        source = new QLabel(entry.source, body);
        source->setTextFormat(Qt::PlainText);
        source->setTextInteractionFlags(Qt::TextSelectableByMouse);
        source->setObjectName(QStringLiteral("acknowledgements.source"));
    }
    column->addWidget(source);
    auto *license = new QLabel(entry.licenseText, body);
    license->setObjectName(QStringLiteral("acknowledgements.licenseText"));
    license->setTextFormat(Qt::PlainText);
    license->setWordWrap(true);
    license->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    license->setFont(appFont(TextStyle::body));
    column->addWidget(license);
    column->addStretch(1);
    scroll->setWidget(body);
    QuietScrollBar::quiet(scroll);
}

} // namespace halvery
