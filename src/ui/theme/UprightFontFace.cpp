/*
 * Looks up a family's styles in Qt's font database, picks the non-italic one nearest regular
 * weight and remembers the answer, found or not, for the life of the process.
 */
#include "ui/theme/UprightFontFace.h"

#include <QtGui/QFontDatabase>

#include <cmath>

namespace halvery {

UprightFontFace &UprightFontFace::cache()
{
    static UprightFontFace instance;
    return instance;
}

std::optional<int> UprightFontFace::pick(const QList<FontFaceTraits> &faces)
{
    std::optional<int> chosen;
    for (int i = 0; i < faces.size(); ++i) {
        if (faces[i].isItalic)
            continue;
        // Strictly less, so a tie keeps the earlier face: of weights 300 (-0.2) and 500 (0.2), the
        // first listed wins.
        if (!chosen || std::abs(faces[i].weight) < std::abs(faces[*chosen].weight))
            chosen = i;
    }
    return chosen;
}

double UprightFontFace::normalizedWeight(int qtWeight)
{
    // 400 (normal) is 0; 100 is about -1 and 900 about 1.
    return std::clamp((qtWeight - 400) / 500.0, -1.0, 1.0);
}

std::optional<QString> UprightFontFace::descriptor(const QString &family)
{
    // Held through the database queries too, so threads asking for the same family at once query
    // it once.
    std::lock_guard guard(m_lock);
    const auto found = m_descriptors.constFind(family);
    if (found != m_descriptors.cend())
        return *found;
    std::optional<QString> result;
    if (QFontDatabase::hasFamily(family)) {
        const QStringList styles = QFontDatabase::styles(family);
        QList<FontFaceTraits> faces;
        for (const QString &style : styles)
            faces.append(
                { QFontDatabase::italic(family, style), normalizedWeight(QFontDatabase::weight(family, style)) });
        // Faces were appended one per style in order, so the index fits both lists.
        if (const std::optional<int> index = pick(faces))
            result = styles[*index];
    }
    m_descriptors.insert(family, result);
    return result;
}

} // namespace halvery
