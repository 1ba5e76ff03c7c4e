/*
 * Holds a string and a list of runs that cover it in order, without gaps, empty runs or equal
 * neighbours. Lookups by binary search rely on that order, and equality compares the run lists, so
 * each edit has to restore this form. Appending joins at the seam only, while edits inside the
 * text split runs at their edges, change them and merge again.
 */
#include "ui/markdown/AttributedText.h"

#include <algorithm>

namespace halvery {

AttributedText::AttributedText(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

int AttributedText::runIndexAt(int index) const
{
    if (index < 0 || index >= length())
        return -1;
    // Finds the first run that starts after the index; the one before it holds the character. With
    // runs starting at 0, 5 and 9, index 6 finds run 2 and gives 1.
    auto it = std::upper_bound(
        m_runs.cbegin(), m_runs.cend(), index, [](int value, const Run &run) { return value < run.start; });
    return int(it - m_runs.cbegin()) - 1;
}

TextAttributes AttributedText::attributesAt(int index) const
{
    const int i = runIndexAt(index);
    return i < 0 ? TextAttributes {} : m_runs.at(i).attributes;
}

void AttributedText::append(const QString &text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes) {
        m_runs.last().length += int(text.size());
    } else {
        // length() is still the old length here, which is where the new run starts; the text must
        // therefore grow after the runs.
        m_runs.append(Run { length(), int(text.size()), attributes });
    }
    m_text += text;
}

void AttributedText::append(const AttributedText &other)
{
    // Without characters there are no runs, and first() below needs one.
    if (other.isEmpty())
        return;
    // The other text's runs are merged already: only its first run can join
    // this text's last one.
    const int offset = length();
    qsizetype first = 0;
    if (!m_runs.isEmpty() && m_runs.last().attributes == other.m_runs.first().attributes) {
        m_runs.last().length += other.m_runs.first().length;
        first = 1;
    }
    for (qsizetype i = first; i < other.m_runs.size(); ++i) {
        Run run = other.m_runs.at(i);
        run.start += offset;
        m_runs.append(std::move(run));
    }
    m_text += other.m_text;
}

void AttributedText::insert(int position, const QString &text, const TextAttributes &attributes)
{
    position = std::clamp(position, 0, length());
    if (text.isEmpty())
        return;
    if (position == length()) {
        append(text, attributes);
        return;
    }
    // Puts a run boundary at the position, so the new run fits between two whole runs. Inserting 3
    // characters at 4 into a single run of 10 gives runs at 0, 4 and 7 with lengths 4, 3 and 6.
    splitAt(position);
    const int n = int(text.size());
    int at = 0;
    while (at < m_runs.size() && m_runs[at].start < position)
        ++at;
    for (int i = at; i < m_runs.size(); ++i)
        m_runs[i].start += n;
    m_runs.insert(at, Run { position, n, attributes });
    m_text.insert(position, text);
    // The new run may equal either neighbour, or the split may have parted a run that now joins up
    // again.
    mergeAround();
}

void AttributedText::splitAt(int position)
{
    const int i = runIndexAt(position);
    // Nothing to split outside the text or where a run already starts.
    if (i < 0 || m_runs[i].start == position)
        return;
    Run tail = m_runs[i];
    // Worked out before the run is cut short below: start 2 and length 8 split at 5 leave 2 with
    // length 3 and 5 with length 5.
    tail.length = m_runs[i].start + m_runs[i].length - position;
    tail.start = position;
    m_runs[i].length = position - m_runs[i].start;
    m_runs.insert(i + 1, tail);
}

void AttributedText::mergeAround()
{
    QList<Run> merged;
    merged.reserve(m_runs.size());
    for (const Run &run : std::as_const(m_runs)) {
        if (run.length <= 0)
            continue;
        // Runs touch, so adding the length is enough; the start stays that of the earlier run.
        if (!merged.isEmpty() && merged.last().attributes == run.attributes)
            merged.last().length += run.length;
        else
            merged.append(run);
    }
    m_runs = std::move(merged);
}

void AttributedText::modify(int start, int length, const std::function<void(TextAttributes &)> &change)
{
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + length, start, this->length());
    if (end <= start)
        return;
    splitAt(start);
    splitAt(end);
    // Only the runs in the range change, and only they and their two
    // neighbours can merge: a change costs its range, not the whole text.
    const qsizetype first = runIndexAt(start);
    // One past the last changed run. The end of the text has no run of its own, so the run count
    // stands in for it.
    const qsizetype last = end >= this->length() ? m_runs.size() : runIndexAt(end);
    // The callback runs once for each run, not for each character.
    for (qsizetype i = first; i < last; ++i)
        change(m_runs[i].attributes);
    // Takes in one neighbour on each side; mergeRange() clamps bounds that fall outside the list.
    mergeRange(first - 1, last + 1);
}

void AttributedText::mergeRange(qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_runs.size());
    // Compacts in place: `kept` is the next slot to write, and the slot before it holds the last
    // surviving run. For runs A, A, B the first A grows, B moves to slot 1 and slot 2 is removed.
    qsizetype kept = from;
    for (qsizetype i = from; i < to; ++i) {
        if (m_runs[i].length <= 0)
            continue;
        if (kept > from && m_runs[kept - 1].attributes == m_runs[i].attributes) {
            m_runs[kept - 1].length += m_runs[i].length;
            continue;
        }
        if (kept != i)
            m_runs[kept] = std::move(m_runs[i]);
        ++kept;
    }
    if (kept < to)
        m_runs.remove(kept, to - kept);
}

void AttributedText::setParagraphStyle(int start, int length, const ParagraphStyle &style)
{
    modify(start, length, [&style](TextAttributes &a) { a.paragraph = style; });
}

AttributedText AttributedText::mid(int start, int length) const
{
    AttributedText out;
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + length, start, this->length());
    for (const Run &run : m_runs) {
        // The part of this run inside the range. For runs at 0 and 4 in a text of 10, mid(2, 5)
        // takes 2 to 4 and 4 to 7, and append() places them at 0 and 2.
        const int lo = std::max(run.start, start);
        const int hi = std::min(run.start + run.length, end);
        if (lo < hi)
            out.append(m_text.mid(lo, hi - lo), run.attributes);
    }
    return out;
}

} // namespace halvery
