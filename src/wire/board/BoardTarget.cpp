/*
 * Gives the deletion targets their JSON fields and instantiates the codecs, including one for each
 * line-based kind, whose fields are defined in the header because that type is a template.
 */
#include "wire/board/BoardTarget.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::BoardBlockTarget::wireFields()
{
    return std::make_tuple(wire::req("block", &BoardBlockTarget::block));
}

auto halvery::BoardSectionTarget::wireFields()
{
    return std::make_tuple(
        wire::req("block", &BoardSectionTarget::block), wire::req("segment", &BoardSectionTarget::segment));
}

auto halvery::BoardProgressTarget::wireFields()
{
    // No fields: the tag alone identifies this target, as in {"kind": "progress"}.
    return std::tuple<>();
}

// The indexes 0 to 7 follow kBoardLineTargetKinds; another kind there needs another line here.
HALVERY_WIRE_CODEC(halvery::BoardBlockTarget)
HALVERY_WIRE_CODEC(halvery::BoardSectionTarget)
HALVERY_WIRE_CODEC(halvery::BoardProgressTarget)
HALVERY_WIRE_CODEC(halvery::BoardTarget)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<0>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<1>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<2>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<3>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<4>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<5>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<6>)
HALVERY_WIRE_CODEC(halvery::boardlines::BoardLineTarget<7>)
