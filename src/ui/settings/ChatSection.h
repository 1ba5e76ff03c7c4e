#pragma once

// The chat page: Nerd mode with its cost switches (shown only while it is
// on), copy on select, paste on middle click, what "Expand All Tool Calls and
// Results" opens, and splitting tool runs by API call. Each switch writes its
// key at once through SettingsPreferences.

#include <QtWidgets/QWidget>

class QCheckBox;

namespace halvery {

class CostDisplayToggles;

class ChatSection : public QWidget
{
    Q_OBJECT
public:
    explicit ChatSection(QWidget *parent = nullptr);

    [[nodiscard]] CostDisplayToggles *costToggles() const { return m_cost; }

private:
    void sync();

    QList<QPair<QString, QCheckBox *>> m_toggles;
    CostDisplayToggles *m_cost;
};

} // namespace halvery
