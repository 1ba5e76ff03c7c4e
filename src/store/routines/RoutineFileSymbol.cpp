#include "store/routines/RoutineFileSymbol.h"

#include <QtCore/QLocale>

#include <cmath>

namespace halvery {

QString routineFileSymbol(const QString &fileName)
{
    const QString last = fileName.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A leading dot starts a hidden file's name, not an extension.
    const QString ext = dot <= 0 ? QString() : last.mid(dot + 1).toLower();
    if (ext == u"sh" || ext == u"bash" || ext == u"zsh")
        return QStringLiteral("terminal");
    if (ext == u"md")
        return QStringLiteral("doc.richtext");
    if (ext == u"json" || ext == u"yml" || ext == u"yaml")
        return QStringLiteral("curlybraces");
    return QStringLiteral("doc.text");
}

namespace {

// `value` with at most `decimals` digits after the point, trailing zeros dropped.
QString decimal(double value, int decimals)
{
    QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QString fileSizeText(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    // Each unit's digits: whole kilobytes, one decimal for megabytes, two above.
    struct Unit
    {
        double size;
        const char *name;
        int decimals;
    };
    static constexpr Unit kUnits[] = { { 1e3, "KB", 0 }, { 1e6, "MB", 1 }, { 1e9, "GB", 2 }, { 1e12, "TB", 2 },
        { 1e15, "PB", 2 } };
    const double value = double(bytes);
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        const Unit &unit = kUnits[i];
        const double scaled = value / unit.size;
        const double factor = std::pow(10.0, unit.decimals);
        const double rounded = std::round(scaled * factor) / factor;
        // A count that rounds up to the next unit reads in that unit ("1 MB", not "1,000 KB").
        if (rounded < 1000 || i + 1 == std::size(kUnits))
            return decimal(rounded, unit.decimals) + u' ' + QLatin1String(unit.name);
    }
    return {};
}

} // namespace halvery
