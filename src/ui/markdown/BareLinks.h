#pragma once

// Bare web addresses in running text, with trailing punctuation trimmed the
// way sentences use it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace halvery::BareLinks {

struct Link
{
    int start = 0; // UTF-16 offsets into the searched text
    int length = 0;
    QUrl url;
    bool operator==(const Link &) const = default;
};

// The regular expression of a bare address: "https?://" then no whitespace, "<", ">", '"' or backtick.
[[nodiscard]] const QString &pattern();
[[nodiscard]] bool isTrailingPunctuation(QChar c);
[[nodiscard]] QList<Link> detect(const QString &text);

} // namespace halvery::BareLinks
