/*
 * Scans text from left to right for web addresses. Each match of the pattern is cut back from its
 * end past sentence punctuation, and is kept only if QUrl accepts the rest strictly and finds a
 * host in it.
 */
#include "ui/markdown/BareLinks.h"

#include <QtCore/QRegularExpression>

namespace halvery::BareLinks {

const QString &pattern()
{
    static const QString p = QStringLiteral("https?://[^\\s<>\"`]+");
    return p;
}

bool isTrailingPunctuation(QChar c)
{
    return QStringView(u".,);:!?").contains(c);
}

QList<Link> detect(const QString &text)
{
    static const QRegularExpression re(pattern());
    QList<Link> out;
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m = re.match(text, from);
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart();
        const qsizetype end = m.capturedEnd();
        qsizetype trimmed = end;
        while (trimmed > start) {
            const QChar last = text[trimmed - 1];
            if (!isTrailingPunctuation(last))
                break;
            // A ")" stays while the address opens at least as many brackets as it closes: one
            // ending in "x_(y)" keeps it, one ending in "x_(y))" loses one.
            if (last == u')') {
                const QStringView candidate = QStringView(text).mid(start, trimmed - start);
                if (candidate.count(u'(') >= candidate.count(u')'))
                    break;
            }
            --trimmed;
        }
        if (trimmed > start) {
            const QUrl url(text.mid(start, trimmed - start), QUrl::StrictMode);
            if (url.isValid() && !url.host().isEmpty())
                out << Link { int(start), int(trimmed - start), url };
        }
        from = end;
    }
    return out;
}

} // namespace halvery::BareLinks
