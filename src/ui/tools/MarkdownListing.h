#pragma once

#include <QtCore/QString>

namespace halvery::MarkdownListing {

// The Markdown to render from a Markdown file as the Read tool returned it: line-number
// prefixes ("  12→") removed, and a front matter block between two "---" lines at the top
// dropped (a lone first "---" with no closing line keeps everything).
[[nodiscard]] QString strip(const QString &text);

} // namespace halvery::MarkdownListing
