// Writing and hashing an app message, with its "type" tag.

#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

template QJsonObject halvery::wire::encodeRecord<halvery::AppToServer>(const halvery::AppToServer &);
template size_t halvery::wire::hashRecord<halvery::AppToServer>(const halvery::AppToServer &, size_t);
template int halvery::wire::fieldCount<halvery::AppToServer>();
