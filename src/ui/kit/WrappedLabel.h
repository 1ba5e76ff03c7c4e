#pragma once

// A word-wrapped label that remembers its height for the widths it was asked
// about. QLabel lays its whole text out again on every heightForWidth call
// (twice for selectable or rich text: at the width asked, then back), and a
// page of forms asks for each label several times whenever it is laid out, so
// a page with many captions spent most of a relayout re-wrapping unchanged
// texts. The remembered heights are keyed on everything the wrapping depends
// on (text, font, format, margins, indent, alignment); any change or a style
// change forgets them. Its plain text is kept laid out between paints, as a
// KeptTextLabel's.

#include "ui/kit/KeptTextLabel.h"

#include <array>

namespace halvery {

class WrappedLabel : public KeptTextLabel
{
    Q_OBJECT
public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Key
    {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wraps = false;
        bool operator==(const Key &) const = default;
    };
    [[nodiscard]] Key currentKey() const;

    struct Entry
    {
        int width = -1;
        int height = 0;
    };
    mutable Key m_key;
    mutable std::array<Entry, 4> m_heights {};
    mutable int m_next = 0;
};

} // namespace halvery
