#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace halvery {

// One face of a family: italic or not, and its weight on a scale from -1 to 1 (0 is regular).
struct FontFaceTraits
{
    bool isItalic = false;
    double weight = 0;
    bool operator==(const FontFaceTraits &) const = default;
};

// Finds the upright face of a family closest to regular weight, so that a family whose
// first face is italic still gets an upright face. Safe from any thread.
class UprightFontFace
{
public:
    static UprightFontFace &cache();

    // The style name of the family's upright face, or none (misses are remembered).
    [[nodiscard]] std::optional<QString> descriptor(const QString &family);
    [[nodiscard]] static std::optional<int> pick(const QList<FontFaceTraits> &faces);
    // The font system's weight (1...1000) on the -1...1 scale.
    [[nodiscard]] static double normalizedWeight(int qtWeight);

private:
    std::mutex m_lock;
    QHash<QString, std::optional<QString>> m_descriptors;
};

} // namespace halvery
