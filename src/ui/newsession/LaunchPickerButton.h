#pragma once

// The menu buttons of the new-session sheet's launch options and of its agent
// option: the title on one line, cut at the tail, then the up-and-down
// chevrons, on a quaternary fill with rounded corners (8 by 4 points of
// padding), as wide as its row. A title may end in a dimmed part
// ("Sonnet default").

#include "net/text/MarkedText.h"

#include <QtCore/QString>
#include <QtWidgets/QToolButton>

#include <optional>

namespace halvery {

// A server's value in it (a folder's default model, an agent's name) shows
// its hidden characters as marks.
struct LaunchPickerTitle
{
    MarkedText text;
    // Shown after the text in the secondary colour.
    MarkedText dimmed;

    [[nodiscard]] QString plain() const { return text.shown() + dimmed.shown(); }
    bool operator==(const LaunchPickerTitle &) const = default;
};

// The entry of a folder default: "Sonnet" and a dimmed " default", else
// "Folder default".
[[nodiscard]] LaunchPickerTitle folderDefaultText(const std::optional<QString> &value);

class LaunchPickerButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 4;
    static constexpr int kSpacing = 6;
    static constexpr int kChevronSize = 10;
    static constexpr double kRadius = 6;

    explicit LaunchPickerButton(QWidget *parent = nullptr);

    void setTitle(const LaunchPickerTitle &title);
    [[nodiscard]] const LaunchPickerTitle &title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LaunchPickerTitle m_title;
};

} // namespace halvery
