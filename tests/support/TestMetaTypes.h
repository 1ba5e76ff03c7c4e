#pragma once

// Data-table types that test files of several folders use. A batch of test
// files puts several of them in one translation unit, where a second
// declaration of a type would be a redefinition and a declaration after a use
// an error, so they are declared here once, before any test file's own code
// (support/TestMain.h includes this).

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)
