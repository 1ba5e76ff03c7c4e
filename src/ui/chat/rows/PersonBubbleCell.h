#pragma once

// The cell of the user's prompt: a tinted bubble on the trailing side holding the prompt's
// images, attached files and text. A long prompt folds to a fixed height with a fade and a
// "Show more" / "Show less" link; a queued prompt is dimmed, outlined with a dashed border,
// never folds and offers only copying; a prompt the server sent again after a restart
// carries a note under it. The right-click menu copies the message and offers rewinding to
// it and branching from it; a thumbnail's menu copies the image.

#include "net/text/MarkedText.h"
#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/rows/ChatImagesRow.h"
#include "ui/chat/rows/ChatMarkdownElement.h"

namespace halvery {

class ChatImageCache;

// "You: go, 1 image, sent by the server after a restart": the subject ("You, queued" while
// queued), the text, the image count and the server note.
[[nodiscard]] QString personBubbleAccessibilityLabel(
    const QString &text, int imageCount, bool isQueued, bool isSentByServer);

class PersonBubbleCell final : public ChatRowCell
{
public:
    static constexpr double kLeadingMargin = 48; // at the standard text size
    static constexpr double kFoldedHeight = 176; // at the standard text size
    static constexpr double kFadeHeight = 32;
    static constexpr double kRadius = 14;
    static constexpr double kOpacityQueued = 0.55;

    explicit PersonBubbleCell(QString reuseKind = QStringLiteral("person"));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] std::shared_ptr<void> shedLayouts() override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] QList<ChatTextTable> textTables() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;
    bool setPointer(std::optional<QPointF> point) override;
    [[nodiscard]] bool showsImages() const override { return !m_images.images.isEmpty(); }
    bool scrollSideways(QPointF point, double dx) override;
    [[nodiscard]] QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const override;

    // The measured height of the whole text, and whether it folds and is folded now.
    [[nodiscard]] double fullTextHeight() const { return m_fullHeight; }
    [[nodiscard]] bool isLong() const { return m_isLong; }
    [[nodiscard]] bool isFolded() const { return m_isLong && !m_isOpen; }
    [[nodiscard]] QRectF bubbleRect() const { return m_bubble; }
    [[nodiscard]] QRectF textRect() const { return m_textClip; }
    [[nodiscard]] const ChatImagesRow &imagesRow() const { return m_images; }
    // Rewind to Here, then the three branch entries (enabled for a prompt the rewind picker
    // lists, in a store that is not read-only).
    [[nodiscard]] QList<CopyMenuExtra> personExtras() const;
    // A text folds when it is taller than 1.25 times the folded height and not queued.
    [[nodiscard]] static bool isLongText(double fullHeight, double foldedHeight, bool isQueued)
    {
        return !isQueued && fullHeight > foldedHeight * 1.25;
    }
    // The folded height at this cell's text size.
    [[nodiscard]] double foldedHeight() const;

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
    void reused() override;

private:
    [[nodiscard]] ChatImageCache *imageCache() const;
    [[nodiscard]] CopyMenuContent menuContent() const;
    void openImage(int index);
    void paintFiles(QPainter &painter) const;

    QString m_itemID;
    QString m_text;
    bool m_isQueued = false;
    bool m_isSentByServer = false;
    bool m_showsText = true;
    QList<ChatFile> m_files;
    QList<MarkedText> m_fileTitles; // the files' names, marked
    ChatImagesRow m_images;
    ChatMarkdownElement m_markdown;
    bool m_localOpen = false;
    bool m_isOpen = false;
    bool m_isLong = false;
    double m_fullHeight = 0;
    std::optional<TurnCostCaption> m_caption;
    TurnCostCaption::Layout m_captionLayout;
    QPointF m_captionOrigin;
    QRectF m_bubble;
    QRectF m_textClip;
    QRectF m_foldToggle;
    QRectF m_sentNote;
    QList<QRectF> m_fileFrames;
    QList<QString> m_fileNames; // elided to fit their chips
    std::optional<QPointF> m_pointer;
};

} // namespace halvery
