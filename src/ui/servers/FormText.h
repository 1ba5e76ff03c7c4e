#pragma once

// Small texts of the settings forms: captions and status lines in a tone of
// the palette that follows the light or dark look.

#include <QtCore/QString>

class QLabel;
class QWidget;

namespace halvery {

enum class TextTone { primary, secondary, error, red, caution, green };

// A wrapping, selectable caption.
[[nodiscard]] QLabel *formCaption(const QString &text, TextTone tone, QWidget *parent, bool wraps = true);
// Changes the tone of a label made by formCaption.
void setTone(QLabel *label, TextTone tone);
// A section header ("Server", "Pairing").
[[nodiscard]] QLabel *formHeader(const QString &text, QWidget *parent);
// The label of a form layout's row, its buddy the row's field (as the form
// layout makes one for a row given as text).
[[nodiscard]] QLabel *formRowLabel(const QString &text, QWidget *field);

} // namespace halvery
