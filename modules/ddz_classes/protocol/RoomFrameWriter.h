// Frames outgoing envelopes: the client and the room servers both send through here, so neither
// side ever puts an envelope on the wire that lacks a required field.
#pragma once

#include <string>

namespace protocol {
class RMessageWrapper;
}

// The envelope as one length-prefixed frame; "" when a required field is missing at any depth
// (then *missing, when given, names the fields).
std::string encodeRoomFrame(const protocol::RMessageWrapper& message, std::string* missing = nullptr);
