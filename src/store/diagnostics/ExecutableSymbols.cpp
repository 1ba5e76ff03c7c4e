/*
 * Maps an ELF file, collects its defined functions into a vector sorted by start, and answers
 * address lookups by binary search. read() returns an object in every case, left without symbols
 * when a check fails, so callers test isEmpty() or let find() return nothing. Names are not
 * copied: m_strings points into the mapping, which therefore lives until the destructor.
 */
#include "store/diagnostics/ExecutableSymbols.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>

#include <algorithm>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvery {

namespace {

// Whether [offset, offset + size) lies within a file of `fileSize` bytes.
bool within(std::size_t fileSize, quint64 offset, quint64 size)
{
    // Written as a subtraction because offset + size could wrap around for values taken from a
    // damaged file; the first test keeps the subtraction from going below zero.
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

std::unique_ptr<ExecutableSymbols> ExecutableSymbols::read(const QString &path)
{
    std::unique_ptr<ExecutableSymbols> symbols(new ExecutableSymbols);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return symbols;
    struct stat status {};
    // The size test makes the header copy below stay inside the mapping, and it also rules out an
    // empty file, which mmap refuses.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < qint64(sizeof(Elf64_Ehdr))) {
        ::close(fd);
        return symbols;
    }
    const auto fileSize = std::size_t(status.st_size);
    void *map = ::mmap(nullptr, fileSize, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return symbols;
    // Stored before the header checks, so the destructor unmaps the file on every later return.
    // The mapping outlives the closed descriptor.
    symbols->m_map = map;
    symbols->m_mapSize = fileSize;

    const auto *bytes = static_cast<const unsigned char *>(map);
    Elf64_Ehdr header;
    std::memcpy(&header, bytes, sizeof header);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // Class, byte order and entry size must match the structs used here, since records are copied
    // out raw with no conversion. The last test puts the whole section header table inside the
    // file.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != (littleEndian ? ELFDATA2LSB : ELFDATA2MSB)
        || header.e_shentsize != sizeof(Elf64_Shdr)
        || !within(fileSize, header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr)))
        return symbols;
    // The index must be below e_shnum; only that range has been checked. The copy avoids reading a
    // struct at an address that may be misaligned.
    const auto section = [&](quint32 index) {
        Elf64_Shdr s;
        std::memcpy(&s, bytes + header.e_shoff + quint64(index) * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    for (quint32 i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr table = section(i);
        // For a symbol table, sh_link is the index of the section that holds its names, so it is
        // checked before section() uses it.
        if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= header.e_shnum
            || !within(fileSize, table.sh_offset, table.sh_size))
            continue;
        const Elf64_Shdr strings = section(table.sh_link);
        if (strings.sh_type != SHT_STRTAB || strings.sh_size == 0
            || !within(fileSize, strings.sh_offset, strings.sh_size))
            continue;
        symbols->m_strings = reinterpret_cast<const char *>(bytes + strings.sh_offset);
        symbols->m_stringsSize = std::size_t(strings.sh_size);
        const quint64 n = table.sh_size / sizeof(Elf64_Sym);
        // Only a starting guess to save regrowth; the vector still grows if more than half the
        // entries are functions.
        symbols->m_symbols.reserve(std::size_t(n / 2));
        for (quint64 k = 0; k < n; ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes + table.sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
            // Skips symbols that are not functions, are defined elsewhere, or have no address or
            // name. The name offset is held below the string table's size, which find() relies on.
            if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0
                || sym.st_name == 0 || sym.st_name >= strings.sh_size)
                continue;
            symbols->m_symbols.push_back({ quintptr(sym.st_value), quintptr(sym.st_size), sym.st_name });
        }
        // The first usable table wins, because m_strings can serve the name offsets of just one
        // table.
        break;
    }
    // find() needs ascending starts, and the larger size first among equal starts.
    std::sort(symbols->m_symbols.begin(), symbols->m_symbols.end(),
        [](const Symbol &a, const Symbol &b) { return a.start < b.start || (a.start == b.start && a.size > b.size); });
    return symbols;
}

ExecutableSymbols::~ExecutableSymbols()
{
    if (m_map)
        ::munmap(m_map, m_mapSize);
}

std::optional<ExecutableSymbols::Found> ExecutableSymbols::find(quintptr value) const
{
    auto it = std::upper_bound(m_symbols.begin(), m_symbols.end(), value,
        [](quintptr v, const Symbol &s) { return v < s.start; });
    if (it == m_symbols.begin())
        return std::nullopt;
    // The search found the first start above the value, so the entry before it is the last one
    // starting at or below it.
    --it;
    // Aliases share a start: the first of them is the largest.
    while (it != m_symbols.begin() && std::prev(it)->start == it->start)
        --it;
    // With start 0x1000 and size 0x20, 0x101f is inside and 0x1020 is not. Size 0 skips the test.
    if (it->size != 0 && value - it->start >= it->size)
        return std::nullopt;
    const char *name = m_strings + it->name;
    // Bounded by what is left of the string table, in case its last name has no terminator.
    const std::size_t length = ::strnlen(name, m_stringsSize - it->name);
    return Found { QString::fromLatin1(name, qsizetype(length)), it->start };
}

} // namespace halvery
