// Cuts a byte stream of varint-length-prefixed frames back into frame bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class RoomFrameReader {
  public:
    // Frames longer than this break the stream instead of being buffered.
    static constexpr uint32_t kMaxFrameLength = 1u << 20;
    // The prefix is read from at most this many bytes.
    static constexpr int kMaxPrefixBytes = 4;

    using FrameFn = std::function<void(const uint8_t* body, size_t length)>;

    // Appends the bytes to the stream and calls onFrame for every complete frame, in order.
    // Returns false when the stream is broken (a length above the cap, or a prefix of four
    // continuation bytes): the carry is dropped and later bytes are ignored until reset().
    bool feed(const void* bytes, size_t length, const FrameFn& onFrame);
    void reset();

    bool isBroken() const { return broken_; }
    size_t carryLength() const { return carry_.size(); }

  private:
    // Consumes whole frames from data; returns the bytes consumed, or -1 when broken.
    long decode(const uint8_t* data, size_t length, const FrameFn& onFrame);

    std::vector<uint8_t> carry_;
    bool broken_ = false;
};

// Bytes of the varint of value taken as unsigned (1 to 5).
int rawVarint32Size(uint32_t value);
// Writes the varint of value; returns the bytes written.
int writeRawVarint32(uint32_t value, uint8_t* out);
