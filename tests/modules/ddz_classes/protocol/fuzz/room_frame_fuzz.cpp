// Fuzz harness for the room frame reader: the input is cut into chunks (the first byte seeds the
// cut positions), fed as a stream, and must decode exactly like the same bytes in one chunk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

namespace {

struct Decoded {
    std::vector<std::string> frames;  // re-serialized envelopes, or "!" for a body that did not parse
    bool broken = false;
    size_t carry = 0;
};

Decoded decode(const uint8_t* data, size_t size, uint32_t seed) {
    Decoded out;
    RoomFrameReader reader;
    auto onFrame = [&](const uint8_t* body, size_t n) {
        if (n > RoomFrameReader::kMaxFrameLength) std::abort();
        protocol::RMessageWrapper message;
        out.frames.push_back(message.ParseFromArray(body, static_cast<int>(n)) ? message.SerializeAsString()
                                                                               : std::string("!"));
    };
    size_t pos = 0;
    while (pos < size) {
        size_t chunk = seed == 0 ? size - pos : 1 + seed % 7;
        seed = seed * 1103515245u + 12345u;
        if (chunk > size - pos) chunk = size - pos;
        const bool ok = reader.feed(data + pos, chunk, onFrame);
        // A broken stream holds nothing; an intact one holds at most a frame and its prefix.
        if (!ok && reader.carryLength() != 0) std::abort();
        if (reader.carryLength() > RoomFrameReader::kMaxFrameLength + RoomFrameReader::kMaxPrefixBytes)
            std::abort();
        pos += chunk;
    }
    out.broken = reader.isBroken();
    out.carry = reader.carryLength();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parse failures are expected here; the library's log of each one only slows the run.
    static const bool quiet = (google::protobuf::SetLogHandler(nullptr), true);
    (void)quiet;
    if (size == 0) return 0;
    const uint32_t seed = data[0] | 1u;
    const Decoded whole = decode(data + 1, size - 1, 0);
    const Decoded pieces = decode(data + 1, size - 1, seed);
    if (whole.frames != pieces.frames || whole.broken != pieces.broken || whole.carry != pieces.carry)
        std::abort();
    return 0;
}
