#pragma once

// Characters that change how a text reads without showing themselves:
// Unicode's bidirectional controls (embeddings, overrides, isolates, the
// direction marks and the Arabic letter mark), every default-ignorable code
// point (zero-width characters, joiners, the word joiner, the byte order
// mark, the soft hyphen, tag characters, fillers, variation selectors), the
// line and paragraph separators and the control characters but the tab and
// the line feed. A text from outside that a user reads to approve, run or
// open is shown with each of them as a visible mark ("⟨U+202E⟩"), a run of
// one of them as one mark with its count ("⟨U+200B × 1,000⟩"), so what
// the user reads is what runs; copies keep the exact text.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace halvery::HiddenMarks {

[[nodiscard]] bool isHidden(char32_t c);
// The text with each hidden character shown as its mark; the text itself when
// it shows none. What is part of how the text is spelled stays as it is:
// - a zero-width joiner or non-joiner inside a word of a script that uses it
//   (the Arabic script, Syriac, the Indic scripts, Sinhala), or closing a
//   word after an Indic virama (the old chillu);
// - a soft hyphen inside a word;
// - a variation selector after the character it selects (an emoji's text or
//   emoji presentation, a keycap's between its digit and the keycap mark,
//   an ideograph's variant, a Mongolian letter's form) and the Mongolian
//   vowel separator before a final a or e;
// - the joiners, selectors and tags of an RGI emoji sequence (the only tag
//   sequences are the flags of England, Scotland and Wales), or of such a
//   sequence with some of its presentation selectors left out;
// - the carriage return of a CR LF line end.
// The same characters anywhere else (between Latin letters, at a word's
// edge, repeated, any other run of tags) show as marks. Names and prose
// read alike.
[[nodiscard]] QString revealed(const QString &text);
[[nodiscard]] QString revealedProse(const QString &text);

// A command, which runs as it is written: every hidden character shows as
// its mark, spelling and carriage returns too, but the joiners, selectors and
// tags of an RGI emoji sequence (as Unicode lists it, every selector in
// place), which stay whole.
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
    // its character starts at (a mark starts where its character was, every
    // character of a run where the run's mark starts).
    QList<qsizetype> starts;

    // The shown range of the source's units [start, start + length), clamped
    // to the source: a range over a hidden character, or over part of a run,
    // covers its whole mark.
    [[nodiscard]] std::pair<qsizetype, qsizetype> range(qsizetype start, qsizetype length) const;
};
[[nodiscard]] Shown revealedMapped(const QString &text);
[[nodiscard]] Shown revealedProseMapped(const QString &text);
// The text without the characters `revealed` would show as marks: a name as
// it reads, for a field the user edits and sends back (what the field shows
// is what is sent). Spelling stays, as it does in `revealed`.
[[nodiscard]] QString withoutHidden(const QString &text);

// A text from a peer revealed, then what is shown cut to `limit` units (and
// "…") between two grapheme clusters (GraphemeCut), never inside a mark, a
// flag, an emoji sequence or a letter with its accents. Marks count toward
// the cap, so a text of hidden characters shows no longer than any other;
// only the head of a long text is read.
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
