#pragma once

// The function symbols of an ELF file's own symbol table (.symtab), for
// naming addresses the dynamic loader cannot name: the program does not
// export its functions to the dynamic symbol table (an exported table of
// tens of thousands of names is a bloom filter and hash chain every symbol
// lookup of every library walks at each start). Read once, on the thread
// that first needs a name, from the file mapped read-only; a stripped file
// has no table and names nothing.

#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class ExecutableSymbols
{
public:
    struct Symbol
    {
        quintptr start = 0; // the symbol's value: its address less the image's load bias
        quintptr size = 0;
        quint32 name = 0; // offset in the string table
    };

    struct Found
    {
        QString name; // raw (mangled) as the table holds it
        quintptr start = 0;
    };

    // The file's function symbols; an empty table when it cannot be read,
    // is not a 64-bit ELF file of this machine's byte order, or has no
    // symbol table.
    static std::unique_ptr<ExecutableSymbols> read(const QString &path);
    ~ExecutableSymbols();
    ExecutableSymbols(const ExecutableSymbols &) = delete;
    ExecutableSymbols &operator=(const ExecutableSymbols &) = delete;

    // The function that holds `value` (an address less the load bias): the
    // nearest at or below it whose size covers it (a symbol of no size
    // covers up to the next one).
    [[nodiscard]] std::optional<Found> find(quintptr value) const;
    [[nodiscard]] bool isEmpty() const { return m_symbols.empty(); }

private:
    ExecutableSymbols() = default;

    void *m_map = nullptr;
    std::size_t m_mapSize = 0;
    const char *m_strings = nullptr;
    std::size_t m_stringsSize = 0;
    std::vector<Symbol> m_symbols; // by start
};

} // namespace halvery
