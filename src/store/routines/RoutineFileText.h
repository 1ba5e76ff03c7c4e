#pragma once

// A routine file's text as Markdown for its detail view: the main file's
// front matter as a fenced YAML block, other files that are not Markdown as
// one fenced block labelled with their extension.

#include <QtCore/QString>

namespace halvery::RoutineFileText {

[[nodiscard]] QString markdown(const QString &name, const QString &text);

// The text between fences one backtick longer than its longest run of
// backticks (at least three), the label after the opening fence.
[[nodiscard]] QString fenced(const QString &text, const QString &info);
// Without trailing lone line feeds and carriage returns; a final CR LF pair
// is one character and stays.
[[nodiscard]] QString trimmingTrailingNewlines(const QString &text);
// The main file: front matter between "---" lines becomes a YAML block.
[[nodiscard]] QString routineMarkdown(const QString &text);

} // namespace halvery::RoutineFileText
