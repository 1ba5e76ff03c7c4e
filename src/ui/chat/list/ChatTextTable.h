#pragma once

// Texts of a chat row that form one table: `count` texts from `first` (in the
// row's text order), row by row, `columns` to a row. A selection may span them.

namespace halvery {

struct ChatTextTable
{
    int first = 0;
    int count = 0;
    int columns = 1;
    [[nodiscard]] bool contains(int text) const { return text >= first && text < first + count; }
    bool operator==(const ChatTextTable &) const = default;
};

} // namespace halvery
