#pragma once

// The last-sent line above the composer's editor, and the dimmed prompt
// shown in the editor's place while the draft is empty.
//
// The line is the session's caption line (sending, queued or sent some time
// ago, and while the session works what it does and for how long, with
// "Send now" for a queued prompt and "Background" for running tool calls),
// then the interrupt key hint and the fold chevron. It redraws by one
// single-shot timer of the store's clock, due when its look next changes.
// In a short row the key hints give way first (the controls' own, then the
// interrupt hint), so the controls never lie over one another.

#include "net/Clock.h"
#include "store/composer/LastSentPreview.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractButton;

namespace halvery {

class AppStore;
class KeyHintText;
class SessionCaptionLine;
class SessionState;

class LastSentLabel final : public QWidget
{
    Q_OBJECT
public:
    LastSentLabel(AppStore &store, SessionState &state, QString id, QWidget *parent = nullptr);
    ~LastSentLabel() override;

    void setPreview(const LastSentPreview &preview, bool isExpanded, bool showsChevron);
    // Re-reads the session (working, queue, read-only) and redraws.
    void refresh();

    [[nodiscard]] QString captionText() const;
    [[nodiscard]] QString interruptHint() const;
    [[nodiscard]] bool offersSendNow() const;
    [[nodiscard]] QString backgroundTitle() const;
    [[nodiscard]] SessionCaptionLine *captionLine() const { return m_line; }

Q_SIGNALS:
    void toggle();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRedraw(qint64 delayMs);
    void fitHints();

    QPointer<AppStore> m_store;
    QPointer<SessionState> m_state;
    QString m_id;
    LastSentPreview m_preview;
    bool m_isExpanded = false;
    bool m_showsChevron = false;
    QString m_caption;
    SessionCaptionLine *m_line;
    KeyHintText *m_interruptHint;
    bool m_offersInterruptHint = false;
    QAbstractButton *m_chevron;
    TimerHandle m_redraw;
};

// The dimmed prompt: 3 lines folded, up to 14 unfolded, at 0.4 opacity
// while sending and 0.55 while queued. Lets clicks through to the editor.
class LastSentPreviewView final : public QWidget
{
    Q_OBJECT
public:
    explicit LastSentPreviewView(QWidget *parent = nullptr);
    void setPreview(const std::optional<LastSentPreview> &preview, bool isExpanded);
    [[nodiscard]] const std::optional<LastSentPreview> &preview() const { return m_preview; }
    // The text's height at `width` within its line limit, insets included.
    [[nodiscard]] double heightForText(double width, int textTop) const;
    void setTextTop(int top);
    [[nodiscard]] double opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int lineLimit() const;
    std::optional<LastSentPreview> m_preview;
    bool m_isExpanded = false;
    int m_textTop = 8;
};

} // namespace halvery
