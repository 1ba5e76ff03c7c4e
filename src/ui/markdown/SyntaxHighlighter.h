#pragma once

// Colours source text by language, one line at a time, with small hand-written
// scanners (no regular expressions). Pure functions: safe on any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace halvery::SyntaxHighlighter {

enum class Language { javaScript, python, json, css, markdown, bash, rust, swift };
enum class Kind { keyword, string, comment, number };
enum class Intent { none, strong, emphasis };

struct Palette
{
    QColor keyword;
    QColor string;
    QColor number;
    QColor comment;
    QColor lineNumber;
    QColor inlineCodeBackground;
};
[[nodiscard]] const Palette &palette();

// A styled stretch of the text; characters outside every span are plain.
struct Span
{
    int start = 0;
    int length = 0;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    Intent intent = Intent::none;
    bool operator==(const Span &) const = default;
};

struct Highlighted
{
    QString text;
    QList<Span> spans; // in text order, never overlapping
    bool operator==(const Highlighted &) const = default;
};

[[nodiscard]] Highlighted highlight(const QString &code, std::optional<Language> language);
[[nodiscard]] Highlighted highlightLine(const QString &line, std::optional<Language> language);
[[nodiscard]] Highlighted numberedListing(const QString &text, std::optional<Language> language);

struct LineSplit
{
    QString prefix;
    QString code;
};
[[nodiscard]] std::optional<LineSplit> numberedLineSplit(const QString &line);

[[nodiscard]] std::optional<Language> language(const std::optional<QString> &markdownHint);
[[nodiscard]] std::optional<Language> languageForPath(const std::optional<QString> &filePath);

} // namespace halvery::SyntaxHighlighter
