#pragma once

// Several QtTest classes in one executable: each test file registers its class
// with HALVERY_TEST(Class), and one file of the area says HALVERY_TEST_MAIN().
// Arguments after the executable name are passed to every class (so "-v2" or
// a function name works as with a single QtTest class; a function name that a
// class lacks skips that class).

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtTest/QTest>

#include "support/Eventually.h"
#include "support/TestMetaTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvery {
// The application's style, as the app sets it on start (ui/kit; widgets
// tests only).
void installLineEditFrameStyle();
} // namespace halvery

namespace halvery::test {

using Factory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<Factory> &registry()
{
    static std::vector<Factory> factories;
    return factories;
}

struct Registrar
{
    explicit Registrar(Factory f) { registry().push_back(std::move(f)); }
};

inline bool hasFunction(const QObject &object, const QByteArray &name)
{
    const QMetaObject *meta = object.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

inline int runAll(int argc, char **argv)
{
    int failures = 0;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QByteArray onlyFunction;
    for (int i = 1; i < args.size(); ++i) {
        if (!args[i].startsWith(u'-') && (i == 1 || !args[i - 1].startsWith(QLatin1String("-maxwarnings")))) {
            onlyFunction = args[i].section(u':', 0, 0).toLatin1();
            break;
        }
    }
    for (const Factory &make : registry()) {
        std::unique_ptr<QObject> object = make();
        if (!onlyFunction.isEmpty() && !hasFunction(*object, onlyFunction))
            continue;
        failures += QTest::qExec(object.get(), args);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace halvery::test

#define HALVERY_TEST_CONCAT_(a, b) a##b
#define HALVERY_TEST_CONCAT(a, b) HALVERY_TEST_CONCAT_(a, b)
#define HALVERY_TEST(Class)                                                                                            \
    static const ::halvery::test::Registrar HALVERY_TEST_CONCAT(halveryTestRegistrar_, __COUNTER__)(                   \
        [] { return std::unique_ptr<QObject>(new Class); })

// Widgets tests pass QApplication (and get the app's style); the others
// QCoreApplication.
#define HALVERY_TEST_PREPARE_QCoreApplication() (void)0
#define HALVERY_TEST_PREPARE_QGuiApplication() (void)0
#define HALVERY_TEST_PREPARE_QApplication() ::halvery::installLineEditFrameStyle()
#define HALVERY_TEST_MAIN_WITH(AppType)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        AppType app(argc, argv);                                                                                       \
        HALVERY_TEST_PREPARE_##AppType();                                                                              \
        return ::halvery::test::runAll(argc, argv);                                                                    \
    }
#define HALVERY_TEST_MAIN() HALVERY_TEST_MAIN_WITH(QCoreApplication)
