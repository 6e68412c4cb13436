// The host's data as the module sees it: the variable block the host fills,
// and the caller's user record it points to.
//
// Both are byte blocks of the host's with fixed offsets. The module reads the
// values it needs afresh at every use, so a host may change them while the
// module runs (the caller's screen length follows a resize, for instance).
// The store functions are the host's half of the same layout.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int HostVariableBlockSize = 144;

// Byte 0 holds the address of the caller's user record, at the platform's
// pointer width; bytes 68 to 71 hold the pace value.
inline constexpr int UserRecordAddressOffset = 0;
inline constexpr int PaceValueOffset = 68;

// Within the user record: the screen length in lines (16 bits) and the
// caller's flags (32 bits), both little-endian.
inline constexpr int ScreenLengthOffset = 562;
inline constexpr int UserFlagsOffset = 608;
inline constexpr int UserRecordSize = 1024;

// The flag that selects the module's own ANSI display.
inline constexpr uint32_t UserFlagAnsiDisplay = 2;

static_assert(UserRecordAddressOffset + sizeof(void*) <= PaceValueOffset);
static_assert(PaceValueOffset + 4 <= HostVariableBlockSize);
static_assert(UserFlagsOffset + 4 <= UserRecordSize);

// Filled by the host before it calls any entry of the module.
extern "C" uint8_t HostVariableBlock[HostVariableBlockSize];

inline uint16_t LoadLittleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t LoadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void StoreLittleEndian16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLittleEndian32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline const uint8_t* CurrentUserRecord()
{
    const uint8_t* record = nullptr;
    std::memcpy(&record, HostVariableBlock + UserRecordAddressOffset, sizeof record);
    return record;
}

// The caller's screen length in lines, as the host reports it now.
inline int16_t ScreenLength()
{
    return static_cast<int16_t>(LoadLittleEndian16(CurrentUserRecord() + ScreenLengthOffset));
}

inline uint32_t UserFlags()
{
    return LoadLittleEndian32(CurrentUserRecord() + UserFlagsOffset);
}

// Only ever tested for zero: zero slows every animation sixfold.
inline uint32_t PaceValue()
{
    return LoadLittleEndian32(HostVariableBlock + PaceValueOffset);
}

// The host's side: where the module will find the caller's record and values.
inline void StoreUserRecordAddress(uint8_t* record)
{
    std::memcpy(HostVariableBlock + UserRecordAddressOffset, &record, sizeof record);
}

inline void StorePaceValue(uint32_t pace)
{
    StoreLittleEndian32(HostVariableBlock + PaceValueOffset, pace);
}

inline void StoreScreenLength(uint8_t* record, int16_t lines)
{
    StoreLittleEndian16(record + ScreenLengthOffset, static_cast<uint16_t>(lines));
}

inline void StoreUserFlags(uint8_t* record, uint32_t flags)
{
    StoreLittleEndian32(record + UserFlagsOffset, flags);
}
