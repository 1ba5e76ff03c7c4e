#pragma once

// A text as the screen may show it: text from outside (a server, a peer, a
// file) passed through the marking of HiddenMarks, so each character that
// would make it read otherwise than it is shows as a visible mark. The
// store's view-facing rows, summaries and labels hold their texts as this
// type and the views paint, elide and speak `shown()`; a view cannot take a
// bare QString from a record and show it raw, because no QString becomes a
// MarkedText without a marking step. The exact text stays beside it in
// `source()`, for copies and for what is sent back.
//
// The app's own words come in as string literals (`MarkedText t = u"Idle"`)
// or through the same marking (which leaves them as they are), and shown
// texts join with `+`, so a label built of a fixed phrase and a server's
// name stays marked as a whole.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstddef>

namespace halvery {

class MarkedText
{
public:
    MarkedText() = default;
    // The app's own words, written in the code: they hold nothing to mark.
    template <std::size_t N>
    MarkedText(const char16_t (&words)[N]) // NOLINT(google-explicit-constructor): literals only
        : m_source(QString::fromUtf16(words, qsizetype(N) - 1))
        , m_shown(m_source)
    {
    }

    // The marking steps, the only ways a QString becomes a MarkedText.
    // A name, a title, a label or a reason (HiddenMarks::revealed).
    [[nodiscard]] static MarkedText name(const QString &text);
    // Prose: a reply, a prompt, a description, a preview (revealedProse).
    [[nodiscard]] static MarkedText prose(const QString &text);
    // A command, which runs as it is written: every hidden character and
    // control shows (revealedCommand).
    [[nodiscard]] static MarkedText command(const QString &text);
    // A name marked, then cut to `limit` units of what is shown
    // (revealedThenCapped).
    [[nodiscard]] static MarkedText capped(const QString &text, qsizetype limit);
    // A name shown beside other text: marked, then isolated when it holds
    // right-to-left text (isolatedName).
    [[nodiscard]] static MarkedText isolatedName(const QString &text);

    // What the screen shows: paint, elide, measure and speak this.
    [[nodiscard]] const QString &shown() const { return m_shown; }
    // The exact text, hidden characters and all: for copies and what goes
    // back to the server, never for the screen.
    [[nodiscard]] const QString &source() const { return m_source; }
    [[nodiscard]] bool isEmpty() const { return m_shown.isEmpty(); }

    MarkedText &operator+=(const MarkedText &other);
    [[nodiscard]] friend MarkedText operator+(MarkedText a, const MarkedText &b)
    {
        a += b;
        return a;
    }
    template <std::size_t N> [[nodiscard]] friend MarkedText operator+(const char16_t (&a)[N], const MarkedText &b)
    {
        return MarkedText(a) + b;
    }
    template <std::size_t N> [[nodiscard]] friend MarkedText operator+(MarkedText a, const char16_t (&b)[N])
    {
        return std::move(a) + MarkedText(b);
    }

    // The parts with `separator` between each two.
    [[nodiscard]] static MarkedText joined(const QList<MarkedText> &parts, const MarkedText &separator);

    bool operator==(const MarkedText &) const = default;

private:
    MarkedText(QString source, QString shown)
        : m_source(std::move(source))
        , m_shown(std::move(shown))
    {
    }

    QString m_source;
    QString m_shown;
};

[[nodiscard]] inline size_t qHash(const MarkedText &text, size_t seed = 0) noexcept
{
    return qHashMulti(seed, text.source(), text.shown());
}

// What a list of marked texts shows.
[[nodiscard]] QStringList shownTexts(const QList<MarkedText> &texts);

} // namespace halvery

Q_DECLARE_METATYPE(halvery::MarkedText)
