#pragma once

// Markdown copied as formatted text: a small HTML document, plain text without
// Markdown marks, and RTF, all made by one line-based converter that knows
// paragraphs, bullet lists, inline code, strong and emphasised text and links.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace halvery {

struct FormattedCopy
{
    QString html;
    QString plain;
    QByteArray rtf;

    bool operator==(const FormattedCopy &) const = default;

    [[nodiscard]] static FormattedCopy make(const QString &markdown);
};

} // namespace halvery
