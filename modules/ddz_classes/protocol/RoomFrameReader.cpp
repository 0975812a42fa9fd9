/*
 * Cuts a byte stream into frames, each a varint length followed by that many body bytes. feed puts
 * the carried remainder in front of the new chunk, decode passes on the whole frames, and what is
 * left is carried over. An overlong prefix or length breaks the reader, which then refuses input
 * until reset.
 */
#include "modules/ddz_classes/protocol/RoomFrameReader.h"

int rawVarint32Size(uint32_t value) {
    if (value < (1u << 7)) return 1;
    if (value < (1u << 14)) return 2;
    if (value < (1u << 21)) return 3;
    if (value < (1u << 28)) return 4;
    return 5;
}

int writeRawVarint32(uint32_t value, uint8_t* out) {
    int n = 0;
    while (value >= 0x80) {
        // Seven bits go out at a time, lowest first, with the top bit marking that more follow:
        // 300 becomes 0xAC, 0x02.
        out[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<uint8_t>(value);
    return n;
}

void RoomFrameReader::reset() {
    carry_.clear();
    carry_.shrink_to_fit();
    broken_ = false;
}

// Returns the bytes used up by whole frames, or -1 for a broken stream; frames ahead of the bad
// one have already been passed on.
long RoomFrameReader::decode(const uint8_t* data, size_t length, const FrameFn& onFrame) {
    size_t pos = 0;
    while (pos < length) {
        uint32_t frameLength = 0;
        int prefix = 0;
        bool complete = false;
        while (prefix < kMaxPrefixBytes && pos + prefix < length) {
            uint8_t b = data[pos + prefix];
            frameLength |= static_cast<uint32_t>(b & 0x7f) << (7 * prefix);
            ++prefix;
            if (!(b & 0x80)) {
                complete = true;
                break;
            }
        }
        if (!complete) {
            if (prefix == kMaxPrefixBytes) return -1;
            break;  // the prefix continues in a later chunk
        }
        if (frameLength > kMaxFrameLength) return -1;
        // Subtracting cannot wrap, since pos + prefix never exceeds length here.
        if (length - pos - prefix < frameLength) break;  // the body continues in a later chunk
        // The pointer leads into the input buffer, so the callback must use or copy the body
        // before returning.
        onFrame(data + pos + prefix, frameLength);
        pos += prefix + frameLength;
    }
    return static_cast<long>(pos);
}

bool RoomFrameReader::feed(const void* bytes, size_t length, const FrameFn& onFrame) {
    if (broken_) return false;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (length > 0 && !in) return true;
    long used;
    if (carry_.empty()) {
        used = decode(in, length, onFrame);
        if (used >= 0) carry_.assign(in + used, in + length);
    } else {
        carry_.insert(carry_.end(), in, in + length);
        std::vector<uint8_t> joined;
        joined.swap(carry_);
        used = decode(joined.data(), joined.size(), onFrame);
        if (used == 0) {
            carry_.swap(joined);  // still no whole frame: keep the buffer as it is
        } else if (used > 0) {
            carry_.assign(joined.begin() + used, joined.end());
        }
    }
    if (used < 0) {
        carry_.clear();
        carry_.shrink_to_fit();
        broken_ = true;
        return false;
    }
    return true;
}
