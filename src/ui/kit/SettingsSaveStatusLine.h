#pragma once

// The one-line save status at the foot of a settings form: the error in red
// (selectable, so it can be copied), else the status ("Saved") in the
// secondary colour, else nothing (hidden).

#include <QtWidgets/QLabel>

#include <optional>

namespace halvery {

class SettingsSaveStatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit SettingsSaveStatusLine(QWidget *parent = nullptr);

    void setMessages(const std::optional<QString> &errorMessage, const std::optional<QString> &statusMessage);
    [[nodiscard]] bool showsError() const { return m_isError; }

private:
    void applyLook();

    bool m_isError = false;
};

} // namespace halvery
