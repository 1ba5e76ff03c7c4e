#pragma once

// A routine's caption in the sidebar.

#include <QtCore/QString>

namespace halvery {

struct RoutineCaption
{
    QString text;
    bool isError = false; // drawn in the error colour

    bool operator==(const RoutineCaption &) const = default;
};

} // namespace halvery
