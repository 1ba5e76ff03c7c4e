#include "ui/tools/BashToolText.h"

#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::BashToolText {

namespace {

std::optional<QJsonObject> jsonObject(const QString &input)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// An optional sign and ASCII digits within the 64-bit range.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text.at(0) == u'+' || text.at(0) == u'-')
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

ExitCode exitCodeValue(const QString &text)
{
    static const QString prefix = QStringLiteral("Exit code ");
    if (!text.startsWith(prefix))
        return ExitCode { std::nullopt, text };
    const qsizetype feed = text.indexOf(u'\n');
    QStringView first = QStringView(text).left(feed < 0 ? text.size() : feed);
    if (feed >= 0 && first.endsWith(u'\r'))
        first.chop(1);
    const std::optional<qint64> code = wholeNumber(trimmedSpacesAndTabs(first.mid(prefix.size())));
    if (!code)
        return ExitCode { std::nullopt, text };
    return ExitCode { code, feed < 0 ? QString() : text.mid(feed + 1) };
}

} // namespace

QString command(const QString &input, const QString &summary)
{
    if (const auto object = jsonObject(input)) {
        const QJsonValue value = object->value(QLatin1String("command"));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    if (summary.startsWith(QLatin1String("Bash: ")))
        return summary.mid(6);
    return summary;
}

bool asksForBackground(const QString &input)
{
    const auto object = jsonObject(input);
    if (!object)
        return false;
    const QJsonValue value = object->value(QLatin1String("run_in_background"));
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() == 1.0;
}

bool isMovedToBackground(const ChatItem &item)
{
    return item.tool && item.tool->result && item.script && !asksForBackground(item.tool->input);
}

VisibleLines visibleLines(const QString &text, qsizetype limit)
{
    const QStringList all = ToolText::lines(text);
    if (all.size() > limit)
        return VisibleLines { all.first(std::max<qsizetype>(limit, 0)).join(u'\n'), all.size() - limit };
    return VisibleLines { ToolText::withoutCarriageReturns(text), 0 };
}

ExitCode exitCode(const QString &output)
{
    static ContentCache<QString, ExitCode> cache;
    return cache.value(output, [&] { return exitCodeValue(output); });
}

} // namespace halvery::BashToolText
