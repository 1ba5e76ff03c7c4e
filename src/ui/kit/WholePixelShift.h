#pragma once

// Whether a painter's device transform only moves by whole pixels: rows and
// columns drawn through it land on the same pixels as without it.

#include <QtGui/QTransform>

#include <cmath>

namespace halvery {

[[nodiscard]] inline bool isWholePixelShift(const QTransform &transform)
{
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
        && transform.dy() == std::round(transform.dy());
}

} // namespace halvery
