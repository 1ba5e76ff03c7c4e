/*
 * Models a deletion target as a variant with one struct per kind, each carrying its own tag and
 * just the position fields that kind needs. Eight kinds differ only in their tag, so they share
 * one template that takes the tag from a table by index. BoardTarget joins all the cases under one
 * tag key and rejects a tag that matches none of them.
 */
#pragma once

// Names one element of a board for deletion; a tagged record with the tag
// key "kind" and at most the keys "block", "segment" and "line" beside it.

#include "wire/coding/WireCoding.h"

namespace halvery {

namespace boardlines {
inline constexpr const char *kBoardLineTargetKinds[]
    = { "item", "todo", "paragraph", "run", "media", "copy", "list", "nestedSection" };

// The cases that name their element by a line number.
template <int N> struct BoardLineTarget
{
    // An N past the end of the table fails to compile, since this is a constant expression. Each N
    // also makes a distinct type, so the variant can tell apart cases with identical fields.
    static constexpr const char *kTag = kBoardLineTargetKinds[N];
    qint64 line = 0;
    bool operator==(const BoardLineTarget &) const = default;
    static auto wireFields() { return std::make_tuple(wire::req("line", &BoardLineTarget::line)); }
};
} // namespace boardlines

struct BoardBlockTarget
{
    static constexpr const char *kTag = "block";
    qint64 block = 0;
    bool operator==(const BoardBlockTarget &) const = default;
    static auto wireFields();
};
struct BoardSectionTarget
{
    static constexpr const char *kTag = "section";
    qint64 block = 0;
    qint64 segment = 0;
    bool operator==(const BoardSectionTarget &) const = default;
    static auto wireFields();
};
struct BoardProgressTarget
{
    static constexpr const char *kTag = "progress";
    bool operator==(const BoardProgressTarget &) const = default;
    static auto wireFields();
};

struct BoardTarget
{
    using Block = BoardBlockTarget;
    using Section = BoardSectionTarget;
    using Item = boardlines::BoardLineTarget<0>;
    using Todo = boardlines::BoardLineTarget<1>;
    using Paragraph = boardlines::BoardLineTarget<2>;
    using Run = boardlines::BoardLineTarget<3>;
    using Media = boardlines::BoardLineTarget<4>;
    using Copy = boardlines::BoardLineTarget<5>;
    using List = boardlines::BoardLineTarget<6>;
    using NestedSection = boardlines::BoardLineTarget<7>;
    using Progress = BoardProgressTarget;

    using Variant
        = std::variant<Block, Section, Item, Todo, Paragraph, Run, Media, Copy, List, NestedSection, Progress>;
    // Default construction picks the first alternative, so an unset target is a Block with block
    // 0, not an empty state.
    Variant value;
    static constexpr const char *kTagKey = "kind";

    bool operator==(const BoardTarget &) const = default;

    // There is no fallback case: an unknown kind throws instead of yielding some other target to
    // delete.
    [[noreturn]] static BoardTarget unknownTag(const QString &tag, const QJsonObject &)
    {
        throw wire::DecodeError(QStringLiteral("kind"), QStringLiteral("Unknown board target kind ") + tag);
    }
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::BoardBlockTarget)
HALVERY_WIRE_EXTERN(halvery::BoardSectionTarget)
HALVERY_WIRE_EXTERN(halvery::BoardProgressTarget)
HALVERY_WIRE_EXTERN(halvery::BoardTarget)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<0>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<1>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<2>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<3>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<4>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<5>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<6>)
HALVERY_WIRE_EXTERN(halvery::boardlines::BoardLineTarget<7>)
