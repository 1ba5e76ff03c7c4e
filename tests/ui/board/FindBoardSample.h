#pragma once

// A board for find tests: "zebra" in its status text, a todo, a section title and the
// paragraph under it, a pickable option with a body, a nested section, copy boxes, a
// list with an unnumbered title, and a command run and a picture that find passes by.
// `fillers` paragraph blocks stand before it, so it lies far down a list.

#include "wire/board/BoardView.h"
#include "wire/coding/WireCoding.h"

namespace halvery::test {

inline BoardView findSampleBoard(int fillers = 0)
{
    BoardView board = wire::decodeJson<BoardView>(R"({"id":"s","path":"/w/board.md","updatedAt":1,
      "progress":"Half way\n\nthe zebra is fed",
      "todos":[{"text":"Feed the **zebra**","state":"pending","line":4}],
      "problems":[],"text":"",
      "blocks":[
        {"line":6,"segments":[
          {"kind":"section","line":8,"title":"Zebra plan","runs":[
            {"kind":"text","text":"The zebra paragraph.","line":8,"hasGapBefore":false},
            {"kind":"list","hasGapBefore":true,"items":[
              {"line":10,"source":"a. Pick the zebra","marker":"a.","isOrdered":true,"isLettered":true,"answer":"a",
               "text":"Pick the zebra","hasGapBefore":false,
               "inner":[{"kind":"text","text":"Body of the zebra option.","line":11,"hasGapBefore":false}]},
              {"line":12,"source":"b. Another","marker":"b.","isOrdered":true,"isLettered":true,"answer":"b",
               "text":"Another","inner":[],"hasGapBefore":false}]},
            {"kind":"section","line":14,"title":"Zebra details","hasGapBefore":true,"runs":[
              {"kind":"text","text":"Deep zebra note.","line":15,"hasGapBefore":false}]},
            {"kind":"copy","line":17,"text":"echo zebra","hasGapBefore":true}]},
          {"kind":"copy","line":19,"text":"zebra copy box"}]},
        {"line":21,"segments":[
          {"kind":"markdown","line":21,"runs":[
            {"kind":"list","hasGapBefore":false,"title":"Choose a zebra","isCheck":false,"items":[
              {"line":22,"source":"- [ ] striped zebra","marker":"-","isOrdered":false,"isLettered":false,
               "answer":"c","text":"striped zebra","inner":[],"hasGapBefore":false,"isCheck":true}]}]},
          {"kind":"run","line":24,"command":"echo zebra"},
          {"kind":"media","line":25,"path":"zebra.png","caption":"A zebra"}]}]})");
    QList<BoardBlock> filler;
    for (int i = 0; i < fillers; ++i) {
        BoardBlock block;
        block.line = 1000 + 2 * i;
        const QString text = QStringLiteral("Filler paragraph %1 of the board, long enough to take a line or two.").arg(i);
        block.segments.append(
            SegmentView { SegmentMarkdown { block.line, { ListRun { ListRunText { text, block.line, false } } } } });
        filler.append(block);
    }
    board.blocks = filler + board.blocks;
    return board;
}

} // namespace halvery::test
