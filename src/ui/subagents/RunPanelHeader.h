#pragma once

// The header every run panel opens with. Row 1: an optional back button
// ("‹ <place>"), an optional badge, the run's title (two lines at most, or a
// prebuilt attributed title), the copy menu, the stop button and an optional
// close button. Row 2: the run's state glyph, a live status line and an
// optional position ("2 of 5"). Row 3: an optional Markdown summary.
//
// The header keeps no state of its own: the panel passes everything in a
// Config and sets a new one whenever something changes. The stop button and
// the menu keep their places when not offered, so the other items never move.
// The status line is evaluated again every second while the run is live, else
// every minute, on the store's clock.

#include "net/Clock.h"
#include "net/text/MarkedText.h"
#include "ui/markdown/AttributedText.h"
#include "ui/subagents/RunPanelMenu.h"
#include "wire/chat/SubagentRun.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace halvery {

class AppStore;
class HeaderIconButton;
class KitButton;
class MarkdownText;
class WorkingPulseFrames;

class RunPanelHeader final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPadding = 12;
    static constexpr qint64 kLiveTickMs = 1000;
    static constexpr qint64 kIdleTickMs = 60'000;

    enum class SummaryTone { primary, error };

    // What the header shows of a run as the run's store texts give it: a
    // server's agent type, title and model show their hidden characters as
    // marks (the summary is Markdown, marked where it is rendered).
    struct Config
    {
        std::optional<MarkedText> badge;
        MarkedText title;
        bool isMonospacedTitle = false;
        std::optional<AttributedText> attributedTitle; // shown in place of `title`
        SubagentState glyphState = SubagentState::running;
        bool isLive = false; // the status line ticks every second, else every minute
        std::function<MarkedText(double nowMs)> statusLine;
        RunPanelMenu menu;
        std::function<void()> onStop; // empty: no stop offered (its place is kept)
        QString stopLabel;
        QString stopHelp;
        bool showsClose = false;
        std::function<void()> onClose;
        std::function<void()> onBack; // empty: no back button
        std::optional<MarkedText> backTitle;
        std::optional<QString> position;
        std::optional<QString> summary; // Markdown
        SummaryTone summaryTone = SummaryTone::primary;
    };

    // `store` gives the read-only flag (stop disabled while set) and the clock.
    explicit RunPanelHeader(AppStore &store, QWidget *parent = nullptr);
    ~RunPanelHeader() override;

    void setConfig(Config config);
    [[nodiscard]] const Config &config() const { return m_config; }

    [[nodiscard]] KitButton *backButton() const { return m_back; }
    [[nodiscard]] QWidget *badge() const { return m_badge; }
    [[nodiscard]] QWidget *title() const { return m_title; }
    [[nodiscard]] RunPanelMenuButton *menuButton() const { return m_menu; }
    [[nodiscard]] HeaderIconButton *stopButton() const { return m_stop; }
    [[nodiscard]] HeaderIconButton *closeButton() const { return m_close; }
    [[nodiscard]] QLabel *statusLabel() const { return m_status; }
    [[nodiscard]] QLabel *positionLabel() const { return m_position; }
    [[nodiscard]] MarkdownText *summary() const { return m_summary; }
    // The title's text as shown (the attributed title's characters when set).
    [[nodiscard]] QString shownTitle() const;
    // How often the status line was evaluated (for tests).
    [[nodiscard]] quint64 statusEvaluations() const { return m_statusEvaluations; }
    [[nodiscard]] qint64 tickInterval() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyReadOnly();
    void applyLook();
    void refreshStatus();
    void scheduleTick();

    QPointer<AppStore> m_store;
    Clock &m_clock;
    Config m_config;
    KitButton *m_back;
    QWidget *m_badge;
    QWidget *m_title;
    RunPanelMenuButton *m_menu;
    HeaderIconButton *m_stop;
    HeaderIconButton *m_close;
    QWidget *m_glyph;
    QLabel *m_status;
    QLabel *m_position;
    MarkdownText *m_summary;
    std::shared_ptr<WorkingPulseFrames> m_frames;
    TimerHandle m_tick;
    qint64 m_tickInterval = 0;
    quint64 m_statusEvaluations = 0;
};

} // namespace halvery
