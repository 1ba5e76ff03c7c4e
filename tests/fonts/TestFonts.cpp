// Linked into every test executable (cmake/Halvery.cmake): before main, an
// executable started by hand gets the tests' own fonts, as ctest's do through
// the environment. Fontconfig reads the variable once, when Qt first asks it.

#include <cstdlib>

namespace {

const bool testFontsNamed = [] {
    const char *named = std::getenv("FONTCONFIG_FILE");
    if (!named || !*named)
        setenv("FONTCONFIG_FILE", HALVERY_TEST_FONTCONFIG, 1);
    return true;
}();

} // namespace
