#pragma once

// The one view through which the app shows Markdown: a Markdown text (or a
// prebuilt attributed text) in the chat or board look, with find highlights,
// an optional line limit and width fitting.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownTextBlock.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class ChatMarkdownBody;
class MarkdownTextView;

class MarkdownText : public QWidget
{
    Q_OBJECT

public:
    enum class Look { chat, board };

    explicit MarkdownText(QWidget *parent = nullptr);
    MarkdownText(const QString &markdown, Look look = Look::chat, QWidget *parent = nullptr);

    void setMarkdown(const QString &markdown);
    // A prebuilt text shown unchanged, with its own find ranges.
    void setAttributed(const AttributedTextPtr &text, const QList<std::pair<int, int>> &matches = {});
    void setLook(Look look);
    void setSelectable(bool selectable);
    void setFindKey(const std::optional<QString> &key);
    void setTone(MarkdownTextTone tone);
    void setLineLimit(std::optional<int> lines);
    void setFitsWidth(bool fits);
    // What the environment gives a SwiftUI view: the base font, the code family, the accent, the colours.
    void setBaseFont(const QFont &font);
    void setCodeFamily(const QString &family);
    void setAccent(const QColor &accent);
    void setColors(const MarkdownColors &colors);
    void setFindHighlight(const FindHighlight &highlight);
    void setMouseConfig(const MarkdownMouseConfig &mouse);
    void setCodeBlockRowHover(std::optional<bool> hover);

    [[nodiscard]] ChatMarkdownTheme theme() const;
    [[nodiscard]] const ChatMarkdownRendering &shownRendering() const { return m_shown; }
    [[nodiscard]] ChatMarkdownBody *body() const { return m_body; }

    // The theme the find index renders Markdown with.
    [[nodiscard]] static const ChatMarkdownTheme &findTextTheme();
    [[nodiscard]] static QList<std::pair<int, int>> boardFindMatches(
        const QString &text, const std::optional<QString> &key, const FindHighlight &highlight);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Fonts, accent and colours from the current look, where no setter chose its own.
    void readLook();
    [[nodiscard]] QList<FindTextMatch> boardMatches(
        const ChatMarkdownSegment &segment, const std::optional<QString> &key) const;

    QString m_markdown;
    AttributedTextPtr m_attributed;
    QList<std::pair<int, int>> m_attributedMatches;
    bool m_isSelectable = true;
    Look m_look = Look::chat;
    std::optional<QString> m_findKey;
    MarkdownTextTone m_tone = MarkdownTextTone::standard;
    std::optional<int> m_lineLimit;
    bool m_fitsWidth = false;
    QFont m_baseFont;
    QString m_codeFamily;
    std::optional<QColor> m_accent;
    MarkdownColors m_colors;
    FindHighlight m_findHighlight;
    MarkdownMouseConfig m_mouse;
    double m_limitedWidth = 0;
    bool m_ownBaseFont = false;
    bool m_ownCodeFamily = false;
    bool m_ownAccent = false;
    bool m_ownColors = false;

    ChatMarkdownBody *m_body = nullptr;
    MarkdownTextView *m_prebuilt = nullptr;
    ChatMarkdownRendering m_shown;
};

} // namespace halvery
