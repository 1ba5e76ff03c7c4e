#pragma once

// Where a text may be cut: between two user-perceived characters (extended
// grapheme clusters), never inside one, so a cut text never ends on half a
// flag (a lone regional indicator), an emoji without what it joins, a letter
// without its accents or a surrogate without its pair. Every cap on a text
// the user reads goes through here.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace halvery::GraphemeCut {

// The end of the longest head of `text` that holds at most `limit` UTF-16
// units and ends between two grapheme clusters (0 when the first cluster is
// longer than `limit`; text.size() when the whole text fits).
[[nodiscard]] qsizetype headEnd(QStringView text, qsizetype limit);
// Whether `at` falls between two grapheme clusters of `text` (its ends do).
[[nodiscard]] bool isBoundary(QStringView text, qsizetype at);
// The boundaries of `text` from 0 to its end, both included.
[[nodiscard]] QList<qsizetype> boundaries(QStringView text);
// The end of the first `count` grapheme clusters of `text` (its end when it
// holds fewer).
[[nodiscard]] qsizetype clustersEnd(QStringView text, qsizetype count);

// `text` when it holds at most `limit` units, else its longest head cut
// between two clusters with `ellipsis` after it, all within `limit` units.
[[nodiscard]] QString capped(const QString &text, qsizetype limit, QStringView ellipsis = u"\u2026");
// `text` when it holds at most `count` grapheme clusters, else its first
// `count` clusters and then `ellipsis`.
[[nodiscard]] QString cappedClusters(const QString &text, qsizetype count, QStringView ellipsis = u"\u2026");

} // namespace halvery::GraphemeCut
