// Reading an app message by its "type" tag, compiled apart from the
// message's value semantics (AppToServer.cpp), its writing
// (AppToServerEncode.cpp) and its cases' records.

#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

template halvery::AppToServer halvery::wire::decodeRecord<halvery::AppToServer>(const QJsonObject &);
template halvery::AppToServer halvery::wire::decodeRecordDom<halvery::AppToServer>(const halvery::wire::DomValue &);
