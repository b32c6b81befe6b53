#pragma once

// What the routes that need a room's line share.
#include "access/AuditTrail.h"
#include "model/ParameterImage.h"
#include "server/HttpResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mivo {

struct FieldInfo;

// 409 "not linked" for `room`.
HttpResponse notLinked(const std::string& room);
// The console's own texts go into the audit trail and the events, whatever language the
// caller reads.
std::string ownText(const FieldInfo& field, std::uint8_t code);
bool inExtension(const FieldInfo& field);
std::string firstLine(const std::string& text);
// The fields among `offsets` whose code differs between `before` and `after`, each once, in
// the order given.
std::vector<const FieldInfo*> changedFields(const std::vector<std::size_t>& offsets,
                                            const ParameterImage& before,
                                            const ParameterImage& after);
std::vector<AuditedField> audited(const std::vector<const FieldInfo*>& fields,
                                  const ParameterImage& before, const ParameterImage& after);
// A bridge's host, or the device itself: rooms behind one bridge are read one at a time.
std::string bridgeOf(const std::string& port);

} // namespace mivo
