#pragma once

// Row heights in a Fenwick tree: a row's top is a prefix sum and the row under a y is
// found by a binary descent, both in O(log n); changing one height is O(log n) and
// rebuilding all of them O(n).

#include <QtCore/QList>

#include <algorithm>

namespace halvery {

class RowHeightTree
{
public:
    [[nodiscard]] int count() const { return int(m_heights.size()); }
    [[nodiscard]] double height(int row) const { return m_heights.at(row); }
    [[nodiscard]] double total() const { return m_total; }

    // Replaces every height.
    void reset(QList<double> heights)
    {
        m_heights = std::move(heights);
        const qsizetype n = m_heights.size();
        m_tree = QList<double>(n + 1, 0.0);
        m_total = 0;
        for (qsizetype i = 0; i < n; ++i) {
            m_total += m_heights[i];
            m_tree[i + 1] += m_heights[i];
            const qsizetype parent = (i + 1) + ((i + 1) & -(i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i + 1];
        }
        m_mask = 1;
        while (m_mask * 2 <= n)
            m_mask *= 2;
    }

    // Replaces the heights from `from` on with `tail` (a streamed change's rows): the tree
    // nodes that cover only earlier rows stay, so this is O(tail · log n).
    void replaceFrom(qsizetype from, const QList<double> &tail)
    {
        from = std::clamp<qsizetype>(from, 0, m_heights.size());
        m_heights.resize(from);
        m_tree.resize(from + 1);
        // Growth keeps room ahead, so streamed rows do not copy every height each.
        const qsizetype need = from + tail.size() + 1;
        if (m_tree.capacity() < need) {
            m_heights.reserve(need + need / 4);
            m_tree.reserve(need + need / 4);
        }
        for (const double height : tail) {
            m_heights.append(height);
            const qsizetype node = m_heights.size();
            double sum = height;
            for (qsizetype child = node - 1; child > node - (node & -node); child -= child & -child)
                sum += m_tree[child];
            m_tree.append(sum);
        }
        m_total = top(count());
        m_mask = 1;
        while (m_mask * 2 <= m_heights.size())
            m_mask *= 2;
    }

    void set(int row, double height)
    {
        const double delta = height - m_heights[row];
        if (delta == 0)
            return;
        m_heights[row] = height;
        m_total += delta;
        for (qsizetype i = row + 1; i < m_tree.size(); i += i & -i)
            m_tree[i] += delta;
    }

    // The top of a row: the sum of the heights above it (total() for row == count()).
    [[nodiscard]] double top(int row) const
    {
        double sum = 0;
        for (qsizetype i = std::min<qsizetype>(row, m_heights.size()); i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }

    // The row whose band [top, top + height) holds y: 0 above the first row, the last
    // row below the end, -1 without rows.
    [[nodiscard]] int rowAt(double y) const
    {
        if (m_heights.isEmpty())
            return -1;
        if (y <= 0)
            return 0;
        qsizetype position = 0;
        double remaining = y;
        for (qsizetype step = m_mask; step > 0; step /= 2) {
            const qsizetype next = position + step;
            if (next < m_tree.size() && m_tree[next] <= remaining) {
                position = next;
                remaining -= m_tree[next];
            }
        }
        return int(std::min<qsizetype>(position, m_heights.size() - 1));
    }

private:
    QList<double> m_heights;
    QList<double> m_tree;
    double m_total = 0;
    qsizetype m_mask = 1;
};

} // namespace halvery
