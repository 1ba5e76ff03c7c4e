#pragma once

// Shows one attributed text of rendered Markdown: a light widget that lays
// its text out with QTextLayout at its width (height-for-width), draws find
// highlights and quote bars, selects, copies plain text with widened
// paragraph breaks, and reports link, plain and character clicks and hover.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/AttributedText.h"
#include "ui/markdown/MarkdownColors.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class TextLayoutStack;

class MarkdownTextView : public QWidget
{
    Q_OBJECT

public:
    explicit MarkdownTextView(QWidget *parent = nullptr);
    ~MarkdownTextView() override;

    // Installs the text, its find matches and the two settings; skips work that is not needed.
    void apply(const AttributedTextPtr &text, const QList<FindTextMatch> &matches, bool isSelectable, bool wrapsLines);

    // A clicked link, and the link as written when its scheme is not in lower
    // case (the URL lower-cases it; empty otherwise).
    std::function<void(const QUrl &url, const QString &written)> onOpenURL;
    std::function<void()> onPlainClick;
    std::function<void(int)> onCharacterClick;
    std::function<void(std::optional<int>)> onCharacterHover;

    // Whether the text takes mouse clicks; it never does inside a row whose
    // own click takes them (an ancestor with kRowTakesNoMouse set).
    void setTakesMouse(bool takesMouse);
    [[nodiscard]] bool takesMouse() const { return m_takesMouse; }
    static constexpr const char *kRowTakesNoMouse = "halvery.rowTextTakesNoMouse";
    // Reads the rows above again.
    void refreshTakesMouse();
    void setTrimsTrailingSpace(bool trims);
    void setFitsWidth(bool fits);
    void setColors(const MarkdownColors &colors);

    [[nodiscard]] const AttributedTextPtr &appliedText() const { return m_text; }
    [[nodiscard]] const QList<FindTextMatch> &appliedMatches() const { return m_matches; }
    [[nodiscard]] bool allowsSelection() const { return m_allowsSelection; }
    [[nodiscard]] bool wrapsLines() const { return m_wrapsLines; }

    [[nodiscard]] std::optional<QString> registryKey() const { return m_registryKey; }
    void setRegistryKey(const std::optional<QString> &key) { m_registryKey = key; }

    // Hit testing and copying (points in view coordinates).
    [[nodiscard]] std::optional<int> characterIndex(QPointF point) const;
    // The caret position nearest to a point (also outside the view), 0 without a text.
    [[nodiscard]] int cursorPosition(QPointF point) const;
    [[nodiscard]] std::optional<QString> linkTarget(QPointF point) const;
    [[nodiscard]] std::optional<QUrl> linkAt(QPointF point) const;
    // The link under a point as written, when its scheme is not in lower case.
    [[nodiscard]] QString linkWrittenAt(QPointF point) const;
    [[nodiscard]] QString selectedCopyText() const;
    [[nodiscard]] std::optional<QString> selectedRawText() const;
    // Selected UTF-16 range (start, length).
    [[nodiscard]] std::pair<int, int> selectedRange() const;
    void setSelectedRange(int start, int length);
    void clearSelection();
    void copy();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

    // How many times the view has laid its text out (for tests).
    [[nodiscard]] int layoutPasses() const { return m_layoutPasses; }

Q_SIGNALS:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] const TextLayoutStack *layoutStack() const;
    [[nodiscard]] std::optional<double> layoutWidth() const;
    // Takes the app's one selection: every other text view and painted list drops its own.
    void clearOtherSelections();
    void finishSelection();
    void reportHover(std::optional<int> index);
    void updateCursor(QPointF point);

    AttributedTextPtr m_text;
    QList<FindTextMatch> m_matches;
    bool m_allowsSelection = true;
    bool m_wrapsLines = true;
    bool m_takesMouse = true;
    bool m_ownTakesMouse = true;
    bool m_trimsTrailingSpace = false;
    bool m_fitsWidth = false;
    std::optional<QString> m_registryKey;
    MarkdownColors m_colors = MarkdownColors::current();

    mutable std::unique_ptr<TextLayoutStack> m_stack;
    mutable int m_layoutPasses = 0;

    int m_anchor = 0;
    int m_cursor = 0;
    bool m_dragging = false;
    bool m_dragged = false;
    QPointF m_pressPoint;
    std::optional<QUrl> m_pressLink;
    QString m_pressLinkWritten;
    std::optional<std::pair<quint64, QPointF>> m_doubleClick; // when and where, for a third click
    bool m_pressSelectedParagraph = false;
    std::optional<QString> m_lastCopiedSelection;
    std::optional<int> m_reportedHoverIndex;
    bool m_hasReportedHover = false;
};

} // namespace halvery
