#pragma once

// Selectable text labels of the usage views, in the app font and an ink
// that follows the look.

#include "ui/theme/AppTypography.h"

#include <QtCore/QString>

#include <optional>

class QLabel;
class QWidget;

namespace halvery::UsageText {

enum class Ink { primary, secondary, tertiary, red };

[[nodiscard]] QLabel *label(const QString &text, TextStyle style, Ink ink, QWidget *parent,
    std::optional<FontWeight> weight = std::nullopt);
// Re-colours a label made by label() (the footer's percent turns red above 80).
void setInk(QLabel *label, Ink ink);

} // namespace halvery::UsageText
