/*
 * Maps the side features of a board to JSON: each wireFields() returns a tuple that pairs a key
 * with a member and says whether the key is required, optional or has a default. The records nest,
 * so reading a BoardExtras reads its threads, and through them their answers, summary and anchor.
 * The functions return auto, and such a function cannot be used before its body has been seen, so
 * the bodies stand above the codec lines.
 */
#include "wire/board/BoardExtras.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::ExtraResultNote::wireFields()
{
    using namespace wire;
    using T = ExtraResultNote;
    return std::make_tuple(req("text", &T::text), req("isError", &T::isError));
}

auto halvery::ExtraResult::wireFields()
{
    using namespace wire;
    using T = ExtraResult;
    // Only "state" and "title" are required. An absent flag reads as false, while an absent "text"
    // stays an empty optional, which differs from a present but empty text.
    return std::make_tuple(req("state", &T::state), req("title", &T::title), opt("text", &T::text),
        opt("ageText", &T::ageText), opt("cost", &T::cost), def("isOpen", &T::isOpen, false, Enc::OnlyTrue),
        def("isStale", &T::isStale, false, Enc::OnlyTrue), def("isRefreshing", &T::isRefreshing, false, Enc::OnlyTrue),
        opt("note", &T::note));
}

auto halvery::ThreadAnswer::wireFields()
{
    using namespace wire;
    using T = ThreadAnswer;
    return std::make_tuple(req("index", &T::index), req("question", &T::question), req("state", &T::state),
        opt("text", &T::text), opt("cost", &T::cost), def("isOpen", &T::isOpen, false, Enc::OnlyTrue));
}

auto halvery::ThreadAnchor::wireFields()
{
    using namespace wire;
    using T = ThreadAnchor;
    return std::make_tuple(req("block", &T::block), req("line", &T::line));
}

auto halvery::BoardThread::wireFields()
{
    using namespace wire;
    using T = BoardThread;
    // Entries of "actions" are whole press keys: for id "7", offers("detail") looks for
    // "t-7-detail", so a bare "detail" in the array would not match.
    return std::make_tuple(req("id", &T::id), req("title", &T::title),
        def("answers", &T::answers, QList<ThreadAnswer> {}, Enc::OmitEmpty),
        def("canFollowUp", &T::canFollowUp, false, Enc::OnlyTrue),
        def("actions", &T::actions, QStringList {}, Enc::OmitEmpty), opt("summary", &T::summary),
        opt("anchor", &T::anchor), opt("passage", &T::passage));
}

auto halvery::BoardSelection::wireFields()
{
    using namespace wire;
    using T = BoardSelection;
    return std::make_tuple(req("text", &T::text), def("hasAsk", &T::hasAsk, false, Enc::OnlyTrue));
}

auto halvery::BoardSelectionMiss::wireFields()
{
    using namespace wire;
    using T = BoardSelectionMiss;
    return std::make_tuple(req("text", &T::text), req("reason", &T::reason));
}

auto halvery::BoardExtras::wireFields()
{
    using namespace wire;
    using T = BoardExtras;
    // "selection" and "selectionMiss" are independent optionals, so a reader must cope with
    // neither being present.
    return std::make_tuple(opt("tldr", &T::tldr), opt("tidy", &T::tidy),
        def("threads", &T::threads, QList<BoardThread> {}, Enc::OmitEmpty),
        def("canBtw", &T::canBtw, false, Enc::OnlyTrue), def("canTldr", &T::canTldr, false, Enc::OnlyTrue),
        def("canTidy", &T::canTidy, false, Enc::OnlyTrue), opt("selection", &T::selection),
        opt("selectionMiss", &T::selectionMiss));
}

// Each record declared with HALVERY_WIRE_EXTERN in the header has its counterpart here; a new
// record needs both lines.
HALVERY_WIRE_CODEC(halvery::ExtraResultNote)
HALVERY_WIRE_CODEC(halvery::ExtraResult)
HALVERY_WIRE_CODEC(halvery::ThreadAnswer)
HALVERY_WIRE_CODEC(halvery::ThreadAnchor)
HALVERY_WIRE_CODEC(halvery::BoardThread)
HALVERY_WIRE_CODEC(halvery::BoardSelection)
HALVERY_WIRE_CODEC(halvery::BoardSelectionMiss)
HALVERY_WIRE_CODEC(halvery::BoardExtras)
