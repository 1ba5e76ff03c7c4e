#pragma once

// A session's one-line title in the top bar: its status badge and title,
// then "·" and its folder, then "·" and the agent it runs as. Of three
// layouts (all parts; title and folder; status and title alone) it shows
// the first whose natural width fits, each part at most its cap wide (title
// 320, folder 140, agent 160); the title gives up width first.

#include "ui/kit/MarkedTextLabel.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;

namespace halvery {

class AppStore;
class StatusBadgeView;

class SessionTitleLine final : public QWidget
{
    Q_OBJECT
public:
    enum class Part { title, folder, agent };

    static constexpr double kTitleCap = 320;
    static constexpr double kFolderCap = 140;
    static constexpr double kAgentCap = 160;
    static constexpr int kPartSpacing = 8;

    explicit SessionTitleLine(AppStore &store, QWidget *parent = nullptr);

    void setSession(const SessionInfo &session);
    // Title and folder, and the agent when it is present and not empty.
    [[nodiscard]] static QList<Part> titleParts(const SessionInfo &session);
    // The index (1 to 3) of the first layout that fits `width`, given the
    // parts' capped natural widths (agent none: no agent part).
    [[nodiscard]] static int layoutFor(double width, double title, double folder, std::optional<double> agent);

    [[nodiscard]] int shownLayout() const { return m_layout; }
    [[nodiscard]] bool showsBadge() const;
    [[nodiscard]] QString shownTitle() const;
    // What the line says as one element: the status, the whole title and the
    // folder and agent parts that show, each as its own label reads.
    [[nodiscard]] QString spokenText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    // Fonts and the secondary colour from the current look, again on each
    // change of it (a label's own palette does not follow the application's).
    void applyLook();
    [[nodiscard]] double titleNatural() const;
    [[nodiscard]] double folderNatural() const;
    [[nodiscard]] std::optional<double> agentNatural() const;

    QPointer<AppStore> m_store;
    SessionInfo m_session;
    MarkedText m_title;
    MarkedText m_folder;
    MarkedText m_agent;
    StatusBadgeView *m_badge;
    MarkedTextLabel *m_titleLabel;
    QLabel *m_folderDot;
    MarkedTextLabel *m_folderLabel;
    QLabel *m_agentDot;
    MarkedTextLabel *m_agentLabel;
    int m_layout = 1;
    bool m_showsStatus = false;
};

} // namespace halvery
