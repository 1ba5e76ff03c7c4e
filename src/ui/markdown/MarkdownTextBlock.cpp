/*
 * Hands a block's inputs to a view, and answers the block's size and baselines from the shared
 * measuring functions, which need no view. Both paths start from the same text and wrapping flag,
 * so what is measured matches what is shown.
 */
#include "ui/markdown/MarkdownTextBlock.h"

#include "ui/markdown/MarkdownLinkOpener.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextView.h"
#include "ui/markdown/MarkdownTextViewRegistry.h"

#include <cmath>

namespace halvery {

void MarkdownTextBlock::refresh(MarkdownTextView *view, const MarkdownMouseConfig &mouse) const
{
    // The fallback opener takes just the URL; the link as written reaches a configured openUrl
    // alone.
    view->onOpenURL = mouse.openUrl ? mouse.openUrl
                                    : [](const QUrl &url, const QString &) { MarkdownLinkOpener::shared().open(url); };
    view->onPlainClick = mouse.plainClick;
    view->onCharacterClick = mouse.characterClick;
    view->onCharacterHover = mouse.characterHover;
    view->setTakesMouse(mouse.takesMouse);
    view->setTrimsTrailingSpace(trimsTrailingSpace);
    view->setFitsWidth(fitsWidth);
    view->apply(text, matches, isSelectable, wrapsLines);
    MarkdownTextViewRegistry::registerView(view, registryKey);
}

QSizeF MarkdownTextBlock::sizeThatFits(std::optional<double> width) const
{
    if (!wrapsLines)
        return MarkdownTextLayout::naturalSize(text);
    double w = width.value_or(-1);
    // An absent, infinite or NaN width becomes the natural one, so the -1 is never measured. If
    // the lines reach 180 of an offered 300, fitsWidth reports 180, otherwise 300.
    if (!width || !std::isfinite(*width))
        w = MarkdownTextLayout::naturalSize(text).width();
    const QSizeF fitted = MarkdownTextLayout::fittedSize(text, w, trimsTrailingSpace);
    return QSizeF(fitsWidth ? fitted.width() : w, fitted.height());
}

double MarkdownTextBlock::firstBaseline() const
{
    return MarkdownTextLayout::firstBaseline(text);
}

double MarkdownTextBlock::lastBaseline(std::optional<double> width) const
{
    return MarkdownTextLayout::lastBaseline(text, wrapsLines ? width : std::nullopt);
}

} // namespace halvery
