#pragma once

// Where a find query occurs in a displayed text: case- and diacritic-insensitive (a
// letter matches its other case and its accented forms, composed and decomposed forms
// match, full- and half-width forms stay apart), never overlapping, and across the
// zero-width spaces the board puts into long paths. A match starts and ends between
// characters as the user sees them (grapheme clusters): a query never matches part of
// an emoji sequence or a letter with a spacing mark.

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

namespace FindMatcher {

// A half-open range of UTF-16 offsets into the searched text.
struct Range
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const Range &) const = default;
};

// A text folded once for many queries: lower-cased, accents removed and, when the text
// holds zero-width spaces, without them; `origins` maps each folded unit back to where
// its character starts in the text (empty when the two line up one to one). A folded
// text whose every unit is below 0x100 is kept one byte a unit, in `narrow` (half the
// memory a search walks), and `folded` stays empty.
struct PreparedText
{
    QString folded;
    QByteArray narrow;
    QList<qsizetype> origins;
    bool hasBreaks = false;
    // Every character stands alone (nothing that joins the next, no CR LF): any offset
    // falls between characters.
    bool singleUnits = false;
    // Leaving the zero-width spaces out joins two characters into one (a mark after a
    // break): such a text has no matches.
    bool joinsAcrossBreaks = false;
};

// A query folded the same way, as typed and without zero-width spaces; each also one
// byte a unit when its every unit is below 0x100 (else null: it occurs in no narrow text).
struct PreparedQuery
{
    QString folded;
    QString foldedWithoutBreaks;
    QByteArray narrow;
    QByteArray narrowWithoutBreaks;
    [[nodiscard]] bool isEmpty() const { return folded.isEmpty(); }
};

[[nodiscard]] PreparedText prepare(const QString &text);
[[nodiscard]] PreparedQuery prepareQuery(const QString &query);

// The matches of the query in the text, ascending; none for an empty query or text, or
// for a query of zero-width spaces alone searched in a text that holds some.
[[nodiscard]] QList<Range> ranges(const QString &query, const QString &text);
// `occurs`, when given, tells whether the folded query occurs in the folded text at
// all, matches refused for splitting a character included: a longer query holding
// this one can match only where this one occurs.
[[nodiscard]] QList<Range> ranges(
    const PreparedQuery &query, const PreparedText &prepared, const QString &text, bool *occurs = nullptr);
// The query's folded forms hold those of `shorter`, which is not empty: every text
// the query occurs in holds an occurrence of `shorter`.
[[nodiscard]] bool narrows(const PreparedQuery &query, const PreparedQuery &shorter);

} // namespace FindMatcher

} // namespace halvery
