#pragma once

// All geometry of the native Bash cell as one value, computed before any painting: from a
// call's content, the row width, the body size and the cell's fonts, the texts the card
// shows (header line, subcommands, the visible output with its exit text) and the frame
// of every part, and the row height. A pure function of its inputs, safe on any thread
// (QFont, QFontMetricsF and QTextLayout only): the cell builds layouts on the GUI thread,
// the chat list's row preparation on a pool thread to learn row heights ahead.
//
// Every frame is in the row's coordinates (origin top left, x from the row's left edge).
// lh(F) below is BashToolCellFonts::lineHeight(F).

#include "ui/chat/rows/ChatRowCost.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/bash/BashToolCellFonts.h"

#include <QtCore/QRectF>

#include <optional>

namespace halvery {

struct BashToolCellLayout
{
    // Lines shown until the user asks for all.
    static constexpr qsizetype kPreviewLines = 20;
    // Taller outputs, all shown, scroll inside a box this many lines high.
    static constexpr qsizetype kCapLines = 40;

    struct Content
    {
        QString command;
        std::optional<QString> result;
        bool isError = false;
        bool showsAllLines = false;
        std::optional<qint64> inputCutAt;
        std::optional<qint64> resultCutAt;
        std::optional<ChatCardFooter> footer;
        // Reserve the footer's room without one (a height computed before the footer is known).
        bool hasFooter = false;
        std::optional<QString> sessionFolder;
        bool showsOpenOutput = false;
        bool operator==(const Content &) const = default;
    };

    struct Output
    {
        QString exitText; // "exit code 2" or "failed"
        QString visibleText; // escape codes still in it, CR LF written as LF
        qsizetype hidden = 0;
        bool isCapped = false;
        bool operator==(const Output &) const = default;
    };

    BashToolCellLayout(const Content &content, double rowWidth, double bodySize, const BashToolCellFonts &fonts);

    Content content;
    double rowWidth = 0;
    double bodySize = 0;
    BashToolCellFonts fonts;
    BashHeaderLine headerLine;
    QStringList subCommands;
    Output output;
    double rowHeight = 0;
    QRectF cardFrame;
    QRectF chevronFrame;
    QRectF iconFrame;
    QRectF titleFrame;
    QRectF headerFrame;
    QRectF menuFrame;
    QRectF openFrame;
    std::optional<QRectF> commandFrame;
    std::optional<QRectF> commandTextFrame;
    double commandHeadIndent = 0;
    std::optional<QRectF> inputCutFrame;
    std::optional<QRectF> outputFrame;
    std::optional<QRectF> outputExitFrame;
    std::optional<QRectF> outputTextFrame;
    std::optional<QRectF> outputDividerFrame;
    std::optional<QRectF> outputShowMoreFrame;
    double outputTextContentHeight = 0;
    std::optional<QRectF> resultCutFrame;
    std::optional<QRectF> footerHairlineFrame;
    std::optional<QRectF> footerLineFrame;
    std::optional<QRectF> footerTimeFrame;

    // The height of an output text wrapped at `width` in `font` (bold runs bold), with
    // font leading: 0 for an empty text or a width of 1 or less, else ceil(height) + 1.
    // Memoised per text, font and width.
    [[nodiscard]] static double measureOutput(const QString &visibleText, const QFont &font, double width);
    // How many output measurements were laid out rather than found in the memo (for tests).
    [[nodiscard]] static quint64 measureCount();
};

} // namespace halvery
