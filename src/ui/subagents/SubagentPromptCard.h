#pragma once

// The prompt a subagent run started from, as a bubble: a small caption
// ("Prompt", or the sender of a received message) above the prompt rendered as
// Markdown. A prompt strictly taller than the folded height (120 points,
// scaled with the body text size) folds to that height with "Show more"
// beneath; unfolded it reads "Show less". The card keeps only its fold; a
// change of prompt or width measures again and keeps the choice.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace halvery {

class FoldToggleButton;
class MarkdownText;

class SubagentPromptCard final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFoldedHeight = 120; // at the default body size
    static constexpr int kPaddingH = 12;
    static constexpr int kPaddingV = 8;
    static constexpr double kCornerRadius = 14;

    SubagentPromptCard(const QString &prompt, const QString &label, const std::optional<QString> &findKey,
        QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    // The folded height at the current text size.
    [[nodiscard]] static double foldedHeight();
    // The content's natural height at the card's width (caption and prompt).
    [[nodiscard]] double fullHeight() const { return m_fullHeight; }
    [[nodiscard]] bool isFoldable() const { return m_fullHeight > foldedHeight(); }
    [[nodiscard]] bool isFolded() const { return isFoldable() && !m_isExpanded; }
    [[nodiscard]] FoldToggleButton *toggle() const { return m_toggle; }
    [[nodiscard]] MarkdownText *body() const { return m_body; }
    [[nodiscard]] const std::optional<QString> &findKey() const { return m_findKey; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int captionHeight() const;
    [[nodiscard]] double contentHeight(int width) const;
    [[nodiscard]] int bubbleHeight(int width) const;
    void applyLook();
    void place();

    std::optional<QString> m_findKey;
    QWidget *m_clip;
    QLabel *m_caption;
    MarkdownText *m_body;
    FoldToggleButton *m_toggle;
    double m_fullHeight = 0;
    bool m_isExpanded = false;
};

} // namespace halvery
