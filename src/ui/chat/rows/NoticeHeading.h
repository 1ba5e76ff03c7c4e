#pragma once

// The header of a notice or hidden-item row: its title, a one-line summary, the body shown
// when the row opens and, for a hidden item, a rough size hint. The chat rows, the chat
// list's height estimate and the find index all take titles and bodies from here. The
// title and summary come from the server's text and are marked texts, as the rows paint
// and speak them; the body is the Markdown the row renders (the rendering marks it).

#include "net/text/MarkedText.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

struct ChatItem;

struct NoticeHeading
{
    MarkedText title; // cleaned of tags and Markdown, but a notice's own single line
    bool titleIsText = false; // the title is the notice's own single line (no body)
    QString body; // Markdown
    std::optional<QString> estimatedTokensText;
    bool forcesOpen = false; // the row opens even with an empty body (hidden items)

    bool operator==(const NoticeHeading &) const = default;

    // The body up to its first line break, as the closed row shows it.
    [[nodiscard]] MarkedText summary() const;

    // A hidden item (with its label): the label over the text. An error notice: "Turn
    // failed" over the text. Otherwise a one-line text is its own title; a skill notice is
    // titled "Skill <folder>"; a first line of at most 80 characters ending in ":" is the
    // title of what follows; anything else is a "Notice" with the whole text as body.
    [[nodiscard]] static NoticeHeading of(
        const QString &text, bool isError, const std::optional<MarkedText> &hiddenLabel);
    // A notice that always shows its whole text: no title, the text as body.
    [[nodiscard]] static NoticeHeading fullText(const QString &text);

    // The text without trailing white space (spaces, tabs, line breaks).
    [[nodiscard]] static QString trimmedEnd(const QString &text);
};

namespace HiddenItemLabel {
// The label of a hidden item ("System reminder", "Thinking", ...); none for a shown item.
[[nodiscard]] std::optional<MarkedText> text(const ChatItem &item);
// The label of an attachment by its type: known types by name, others (the server's
// words, marked) with "_" as spaces and the first character upper-cased; "Attachment"
// without a type.
[[nodiscard]] MarkedText attachmentLabel(const std::optional<QString> &attachmentType);
} // namespace HiddenItemLabel

namespace TokenEstimate {
// "~" + the compact token count of a quarter of the trimmed text's characters (rounded
// up) + " tokens".
[[nodiscard]] QString label(const QString &text);
} // namespace TokenEstimate

} // namespace halvery
