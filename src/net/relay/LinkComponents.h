#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

// A link split into its parts as written: scheme and host keep their letter
// case (QUrl would lower-case them), host, path and query items are
// percent-decoded. Only links that QUrl accepts in strict mode split.
struct LinkComponents
{
    struct QueryItem
    {
        QString name;
        QString value; // empty when the item has no "="
        bool operator==(const QueryItem &) const = default;
    };

    std::optional<QString> scheme;
    std::optional<QString> host; // absent without "//"
    QString path;
    std::optional<QList<QueryItem>> queryItems; // absent without "?"

    [[nodiscard]] static std::optional<LinkComponents> split(const QString &text);
};

} // namespace halvery
