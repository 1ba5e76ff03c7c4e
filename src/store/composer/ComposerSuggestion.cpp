#include "store/composer/ComposerSuggestion.h"

namespace halvery {

QString ComposerSuggestion::id() const
{
    switch (kind()) {
    case Kind::command:
        return QStringLiteral("command:") + command()->name;
    case Kind::folder:
        return QStringLiteral("folder:") + folder()->path;
    case Kind::file:
        return QStringLiteral("file:") + file()->path;
    case Kind::agent:
        return QStringLiteral("agent:") + agent()->name;
    case Kind::session:
        return QStringLiteral("session:") + session()->id;
    }
    return {};
}

} // namespace halvery
