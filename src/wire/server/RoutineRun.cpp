/*
 * Works out why a routine run failed and lists the JSON keys of a run. failure() tests the causes
 * in a fixed order and, for a failed gate, takes its reason from the first line of stderrHead with
 * visible text, which the helpers above it find.
 */
#include "wire/server/RoutineRun.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: // line feed
    case 0x0B: // vertical tab
    case 0x0C: // form feed
    case 0x0D: // carriage return
    case 0x85: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isBlankChar(QChar c)
{
    // Separator_Space also covers spaces beyond ASCII, such as the no-break space.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The first line that holds more than spaces and tabs, trimmed of them.
QString firstNonBlankLine(const QString &text)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    // For "\n  no access \nmore" the first pass finds an empty line, and the second trims the next
    // one to "no access". A CR LF pair merely adds an empty line, which is skipped. Text with no
    // such line ends the loop and gives an empty string.
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(text.at(end)))
            ++end;
        qsizetype first = start, last = end;
        while (first < last && isBlankChar(text.at(first)))
            ++first;
        while (last > first && isBlankChar(text.at(last - 1)))
            --last;
        if (last > first)
            return text.mid(first, last - first);
        start = end + 1;
    }
    return {};
}

} // namespace

std::optional<RoutineRunFailure> RoutineRun::failure() const
{
    if (result != RoutineRunResult::error)
        return std::nullopt;
    RoutineRunFailure out;
    // An absent error never equals the text. This test precedes the exit code, so a time-out wins
    // even when a code is present too.
    if (error == QLatin1String("timed out")) {
        out.cause = RoutineRunFailure::Cause::gateTimedOut;
    } else if (exitCode && *exitCode != 0) {
        out.cause = RoutineRunFailure::Cause::gateFailed;
        out.exitCode = *exitCode;
        out.reason = firstNonBlankLine(stderrHead);
    } else {
        // Also reached with exit code 0, so a run whose gate passed reports its own error text.
        out.cause = RoutineRunFailure::Cause::failed;
        out.reason = error.value_or(QStringLiteral("unknown error"));
    }
    return out;
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::RoutineRun::wireFields()
{
    using namespace wire;
    using T = RoutineRun;
    return std::make_tuple(req("at", &T::at), req("trigger", &T::trigger), req("result", &T::result),
        opt("exitCode", &T::exitCode), req("stdoutHead", &T::stdoutHead), req("stderrHead", &T::stderrHead),
        opt("sessionId", &T::sessionId), opt("error", &T::error));
}

HALVERY_WIRE_CODEC(halvery::RoutineRun)
