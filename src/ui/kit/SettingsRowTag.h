#pragma once

// The catalog key a settings row carries, so that a search result lands on
// it: the page view finds the row by its key, scrolls it to the top and tints
// it. Section headers carry their section's name the same way.

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace halvery {

namespace SettingsRowTag {

void tag(QWidget *row, const QString &key);
[[nodiscard]] std::optional<QString> key(const QWidget *row);
// The first widget under `root` (itself included) tagged with `key`.
[[nodiscard]] QWidget *find(QWidget *root, const QString &key);

void tagSection(QWidget *header, const QString &sectionName);
[[nodiscard]] std::optional<QString> section(const QWidget *header);

} // namespace SettingsRowTag

} // namespace halvery
