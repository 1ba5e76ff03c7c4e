/*
 * Reads the command from the JSON input, and falls back to the summary when that gives no text.
 */
#include "store/session/BashCommandLine.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::BashCommandLine {

QString command(const QString &input, const QString &summary)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    if (document.isObject()) {
        const QJsonValue value = document.object().value(QLatin1String("command"));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    // The prefix is six characters long: "Bash: ls" gives "ls".
    if (summary.startsWith(QLatin1String("Bash: ")))
        return summary.mid(6);
    return summary;
}

} // namespace halvery::BashCommandLine
