#pragma once

// Characters that change how a text reads without showing themselves:
// Unicode's bidirectional controls (embeddings, overrides, isolates, the
// direction marks and the Arabic letter mark), every default-ignorable code
// point (zero-width characters, joiners, the word joiner, the byte order
// mark, the soft hyphen, tag characters, fillers) and the line and paragraph
// separators. A text from outside that a user reads to approve, run or open
// is shown with each of them as a visible mark ("⟨U+202E⟩"), so what the user
// reads is what runs; copies keep the exact text.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace halvery::HiddenMarks {

[[nodiscard]] bool isHidden(char32_t c);
// The text with each hidden character shown as its mark; the text itself when
// it holds none. Emoji stay whole, so they read as they are drawn: a
// presentation selector right after an emoji (a keycap's between its digit
// and the keycap mark), a zero-width joiner between two pictographs and the
// tags of a subdivision's flag (the black flag, two tag letters, one to four
// tag letters or digits, the cancel tag). Every other hidden character, a
// lone joiner or selector and any other run of tags included, shows as its
// mark. Names and prose read alike.
[[nodiscard]] QString revealed(const QString &text);
[[nodiscard]] QString revealedProse(const QString &text);

// A command, which runs as it is written: every hidden character shows as
// its mark, an emoji's joiner, selector and tags too, and so does every
// control character but the tab and the line feed.
[[nodiscard]] bool hidesInCommand(char32_t c);
[[nodiscard]] QString revealedCommand(const QString &command);
// The first code point of a command that shows as a mark, if any.
[[nodiscard]] std::optional<char32_t> firstHiddenInCommand(const QString &command);
// A shown text with where the text it shows lands in it, so a range found in
// the text (a search's match) can be drawn over what is shown.
struct Shown
{
    QString text;
    // For each UTF-16 unit of the source and for its end, the unit of `text`
    // its character starts at (a mark starts where its character was).
    QList<qsizetype> starts;

    // The shown range of the source's units [start, start + length), clamped
    // to the source: a range over a hidden character covers its mark.
    [[nodiscard]] std::pair<qsizetype, qsizetype> range(qsizetype start, qsizetype length) const;
};
[[nodiscard]] Shown revealedMapped(const QString &text);
[[nodiscard]] Shown revealedProseMapped(const QString &text);

// A text from a peer revealed, then what is shown cut to `limit` units (and
// "…") between two characters, never inside a mark or a surrogate pair, nor
// where an emoji's joiner or flag tags would be left without what follows.
// Marks count toward the cap, so a text of hidden characters shows no longer
// than any other.
[[nodiscard]] QString revealedThenCapped(const QString &text, qsizetype limit);
// The same, for an error text or an id from a peer.
[[nodiscard]] QString revealedCapped(const QString &text, qsizetype limit);

// A shown text set between a first-strong isolate and its pop: it takes its
// direction from its own first strong letter and lends none to the text
// around it.
[[nodiscard]] QString isolated(const QString &shown);
// Whether a text holds a right-to-left letter or number (Hebrew, Arabic and
// the like), which may draw the neutral text beside it into its direction.
[[nodiscard]] bool holdsRightToLeft(const QString &text);
// A name from a peer shown beside other text: revealed, then isolated when
// it holds right-to-left text (without, it cannot lend a direction).
[[nodiscard]] QString isolatedName(const QString &name);
// A name from a peer for a window title, which the desktop joins to the
// product's name without isolates of its own: revealed, with a
// left-to-right mark on each side when it holds right-to-left text.
[[nodiscard]] QString guardedTitle(const QString &name);

} // namespace halvery::HiddenMarks
