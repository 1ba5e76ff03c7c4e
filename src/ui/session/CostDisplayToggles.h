#pragma once

// The chat's two cost switches, "Show turn cost in chat" and "Show tokens"
// (the second disabled while the first is off, its own value kept), over the
// stored "showTurnCost" and "showTurnTokens". Shown in the cost popover and
// on the settings' chat page; every copy follows a change at once.

#include <QtWidgets/QWidget>

class QCheckBox;

namespace halvery {

class Preferences;

class CostDisplayToggles final : public QWidget
{
    Q_OBJECT
public:
    explicit CostDisplayToggles(Preferences &defaults, QWidget *parent = nullptr);

    [[nodiscard]] QCheckBox *turnCost() const { return m_turnCost; }
    [[nodiscard]] QCheckBox *tokens() const { return m_tokens; }

private:
    void sync();

    Preferences &m_defaults;
    QCheckBox *m_turnCost;
    QCheckBox *m_tokens;
};

} // namespace halvery
