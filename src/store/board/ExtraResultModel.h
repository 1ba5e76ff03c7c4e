#pragma once

// How the client drives and shows a board extra (the tl;dr, the tidy, a
// thread's summary): the press keys of each kind, a result's answer split
// into its first line and the rest, its title with a normalised age, and the
// tl;dr's labelled rows.

#include "store/board/BoardActionCommand.h"
#include "store/board/BoardRows.h"
#include "wire/board/BoardExtras.h"

#include <QtCore/QStringList>

namespace halvery {

struct ExtraKind
{
    enum class Case { threadSummary, tldr, tidy };
    Case value = Case::tldr;
    QString thread; // the thread's id, for a summary

    bool operator==(const ExtraKind &) const = default;

    [[nodiscard]] static ExtraKind tldr() { return { Case::tldr, {} }; }
    [[nodiscard]] static ExtraKind tidy() { return { Case::tidy, {} }; }
    [[nodiscard]] static ExtraKind threadSummary(const QString &thread) { return { Case::threadSummary, thread }; }

    // The board press key of an action ("toggle", "again", "drop", "cancel"):
    // "explain-", "cleanup-" or "t-<thread>-summary-" followed by the action.
    [[nodiscard]] QString key(const QString &action) const;
    // "tl;dr", "tidy board" or "summary".
    [[nodiscard]] QString titleWord() const;
    // What a running extra of this kind shows.
    [[nodiscard]] QString runningText() const;
    // The board action whose icon the card shows.
    [[nodiscard]] BoardActionCommand command() const;
};

// The first line with content (trimmed) and every line after it, as written.
struct AnswerLines
{
    QString first;
    QStringList rest;

    bool operator==(const AnswerLines &) const = default;

    [[nodiscard]] static AnswerLines of(const QString &text);
};

// A group of the tl;dr's later lines: a heading and its items.
struct TldrGroup
{
    QString label;
    QStringList items;

    bool operator==(const TldrGroup &) const = default;
};

// One row of the tl;dr grid.
struct TldrAnswerRow
{
    enum class Kind { now, item, failure, cost };

    QString label;
    QString markdown;
    Kind kind = Kind::item;
    BoardRowGap gap = BoardRowGap::none;

    bool operator==(const TldrAnswerRow &) const = default;
};

struct ExtraResultModel
{
    ExtraKind kind;
    ExtraResult result;
    AnswerLines lines;

    bool operator==(const ExtraResultModel &) const = default;

    // The model every view builds: the kind, the result and its text's lines.
    [[nodiscard]] static ExtraResultModel make(ExtraKind kind, const ExtraResult &result);

    // The age without parentheses, a leading zero dropped ("(05m ago)" → "5m ago").
    [[nodiscard]] QString normalisedAge() const;
    // The title without a "v " or "> " lead, else the kind's word, with the age in parentheses.
    [[nodiscard]] QString titleText() const;
    // Two minutes or more (hours and days always).
    [[nodiscard]] bool isOld() const;

    // The groups of the lines after the first.
    [[nodiscard]] QList<TldrGroup> restGroups() const;
    // Anything beyond the first line: a group, other text, or a cost.
    [[nodiscard]] bool hasRest() const;
    // The rows of the tl;dr grid.
    [[nodiscard]] QList<TldrAnswerRow> answerRows(bool isExpanded, bool isSessionWorking) const;
};

} // namespace halvery
