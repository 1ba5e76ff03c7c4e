#pragma once

// The card of the permission request a session waits on: a compact card
// for reads, searches and edits inside the session's folder (the input
// behind "Details"), a full card for everything else (path, Bash
// description, the input always open) and a plan card (the plan as
// Markdown). Deny and Allow sit at the trailing edge; while the card is the
// first of its session and enabled, Ctrl+Return allows and Ctrl+Shift+Return
// denies. Allow waits while the request is a placeholder (no input yet).
//
// The card never talks to the store: answers go out through onAnswer. An
// update of the same request keeps the two toggles; another request resets
// them. GUI thread only.

#include "store/permissions/PermissionPresentation.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QShortcut;
class QVBoxLayout;

namespace halvery {

class KitButton;

class PermissionCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kBoxMaximum = 180;
    static constexpr int kPadding = 10;
    static constexpr double kRadius = 10;

    PermissionCard(PermissionRequest request, bool isFirst, bool isDisabled, std::optional<QString> sessionFolder,
        std::function<void(bool allow)> onAnswer, QWidget *parent = nullptr);

    [[nodiscard]] const PermissionRequest &request() const { return m_request; }
    [[nodiscard]] PermissionPresentation presentation() const { return m_presentation; }
    // Another request resets the toggles; the same one (by id) keeps them.
    void setRequest(const PermissionRequest &request);
    void setDisabled(bool disabled);
    [[nodiscard]] bool isAnswerDisabled() const { return m_isDisabled; }
    void setSessionFolder(const std::optional<QString> &folder);

    [[nodiscard]] bool showsFullInput() const { return m_showsFullInput; }
    [[nodiscard]] bool showsDetails() const { return m_showsDetails; }
    [[nodiscard]] QString announcement() const;

    [[nodiscard]] KitButton *allowButton() const { return m_allow; }
    [[nodiscard]] KitButton *denyButton() const { return m_deny; }
    [[nodiscard]] QShortcut *allowShortcut() const { return m_allowKey; }
    [[nodiscard]] QShortcut *denyShortcut() const { return m_denyKey; }

Q_SIGNALS:
    // Posted each time the card comes on screen, for assistive technology.
    void announced(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void refreshButtons();
    void answer(bool allow);
    QWidget *makeHeader(const QString &symbol);
    QWidget *makeInputBox();
    QWidget *makePlanBox(const QString &plan);
    QLabel *makeLabel(const QString &text, TextStyle style, bool secondary, std::optional<int> maxLines);

    PermissionRequest m_request;
    bool m_isFirst;
    bool m_isDisabled;
    std::optional<QString> m_sessionFolder;
    std::function<void(bool)> m_onAnswer;
    PermissionPresentation m_presentation = PermissionPresentation::full;
    bool m_showsFullInput = false;
    bool m_showsDetails = false;

    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QLabel> m_reason;
    KitButton *m_deny = nullptr;
    KitButton *m_allow = nullptr;
    QShortcut *m_allowKey = nullptr;
    QShortcut *m_denyKey = nullptr;
};

} // namespace halvery
