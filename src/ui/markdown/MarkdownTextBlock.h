#pragma once

// One attributed text placed in a column: the inputs of a Markdown text view
// (text, find matches, selection, wrapping, trimming, width fitting,
// registry key), the sizing answered from the measuring caches, and the mouse
// configuration that ancestors hand down to every text below them.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/AttributedText.h"

#include <QtCore/QSizeF>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace halvery {

class MarkdownTextView;

// What ancestors configure for all Markdown text below them.
struct MarkdownMouseConfig
{
    std::function<void()> plainClick;
    std::function<void(int)> characterClick;
    std::function<void(std::optional<int>)> characterHover;
    bool takesMouse = true;
    // Links clicked in the text, with the link as written when its scheme is not
    // in lower case (else empty); absent: the shared link opener (desktop for
    // web and mail, app otherwise).
    std::function<void(const QUrl &url, const QString &written)> openUrl;
};

struct MarkdownTextBlock
{
    AttributedTextPtr text;
    QList<FindTextMatch> matches;
    bool isSelectable = true;
    bool wrapsLines = true;
    bool trimsTrailingSpace = false;
    bool fitsWidth = false;
    std::optional<QString> registryKey;

    // Copies every input onto the view and files it in the registry.
    void refresh(MarkdownTextView *view, const MarkdownMouseConfig &mouse) const;
    // The block's size for an offered width (absent or infinite: the natural width).
    [[nodiscard]] QSizeF sizeThatFits(std::optional<double> width) const;
    [[nodiscard]] double firstBaseline() const;
    [[nodiscard]] double lastBaseline(std::optional<double> width) const;
};

} // namespace halvery
