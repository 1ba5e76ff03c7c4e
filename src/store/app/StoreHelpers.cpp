/*
 * Builds quotes for a draft, maps key strings to features and puts restored text back into a
 * session's draft. A draft of nothing but whitespace counts as empty when text is added, so it is
 * replaced and not extended. The caret is counted in grapheme clusters, not in QString's UTF-16
 * units.
 */
#include "store/app/StoreHelpers.h"

#include "store/session/SessionState.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>

namespace halvery {

namespace {

qint64 characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    // A surrogate pair counts once; the finder returns -1 past the end, which stops the loop.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString QuoteFormat::quote(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QStringLiteral("<quote>") + trimmed + QStringLiteral("</quote> - ");
}

QString QuoteFormat::appending(const QString &text, const QString &draft)
{
    const QString q = quote(text);
    if (q.isEmpty())
        return draft;
    if (isBlank(draft))
        return q;
    static const QRegularExpression trailingNewlines(QStringLiteral("\n+$"));
    QString base = draft;
    // Newlines at the end go first, so the quote starts on the very next line without a gap.
    base.remove(trailingNewlines);
    return base + QLatin1Char('\n') + q;
}

std::optional<FeatureKey> featureForExtraPress(const QString &key)
{
    if (key == QLatin1String("explain") || key == QLatin1String("explain-again"))
        return FeatureKey::boardTldr;
    if (key == QLatin1String("cleanup") || key == QLatin1String("cleanup-again"))
        return FeatureKey::boardTidy;
    return std::nullopt;
}

void mergeRestoredText(const QString &text, SessionState &state)
{
    const QString current = state.draftText();
    // Empty text still runs the setters below, so the caret goes to the draft's end. Restoring
    // "ab" over "cd" gives two lines and caret 5.
    QString merged;
    if (text.isEmpty())
        merged = current;
    else if (!isBlank(current))
        merged = text + QLatin1Char('\n') + current;
    else
        merged = text;
    state.setDraftText(merged);
    state.setDraftCaret(characterCount(merged));
    state.incrementDraftCaretRequest();
    state.setReceivedDraftWhileEditing(std::nullopt);
}

} // namespace halvery
