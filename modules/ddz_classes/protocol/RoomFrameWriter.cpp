#include "modules/ddz_classes/protocol/RoomFrameWriter.h"

#include "modules/ddz_classes/protocol/RoomFrameReader.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

std::string encodeRoomFrame(const protocol::RMessageWrapper& message, std::string* missing) {
    if (!message.IsInitialized()) {
        if (missing) *missing = message.InitializationErrorString();
        return std::string();
    }
    const size_t size = message.ByteSizeLong();
    const int prefix = rawVarint32Size(static_cast<uint32_t>(size));
    std::string frame(prefix + size, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(&frame[0]);
    writeRawVarint32(static_cast<uint32_t>(size), out);
    message.SerializeWithCachedSizesToArray(out + prefix);
    return frame;
}
