/*
 * Reads or writes a little-endian binary archive. A storing archive appends to m_output; a loading
 * one reads its span from m_offset, and Need throws ArchiveException before any read past the end.
 * Besides fixed-width numbers, it writes counts and object class headers. In a header, each new
 * class and each object takes the next number of m_mapCount, and later objects of a known class
 * refer to it by that number. Reader and writer agree on these numbers only because both advance
 * m_mapCount in the same order.
 */
#include "platform/Archive.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

// 0 is a null object and 0xFFFF means a new class follows. Bit 0x8000 marks a 16-bit class index,
// 0x7FFF escapes to a 32-bit tag, and bit 0x80000000 marks the class there.
constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
// The old library stopped numbering here; nothing we read or write comes near it.
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;

}  // namespace

CArchive::CArchive() : m_storing(true)
{
}

// The span does not own its bytes, which must outlive the archive.
CArchive::CArchive(std::span<const std::uint8_t> bytes) : m_storing(false), m_input(bytes)
{
}

void CArchive::WriteBytes(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_output.insert(m_output.end(), p, p + size);
}

void CArchive::WriteUInt16(std::uint16_t value)
{
    // Low byte first. For example, 0x1234 is written as 34 12.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    WriteBytes(b, 2);
}

void CArchive::WriteUInt32(std::uint32_t value)
{
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(value >> (8 * i));
    WriteBytes(b, 4);
}

void CArchive::WriteDouble(double value)
{
    // bit_cast keeps the IEEE bits exactly, and the eight bytes are written low first.
    auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    WriteBytes(b, 8);
}

void CArchive::Need(std::size_t size) const
{
    // The throw comes before m_offset moves, so a failed read consumes nothing.
    if (Remaining() < size)
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "unexpected end of archive");
}

std::uint16_t CArchive::ReadUInt16()
{
    Need(2);
    const std::uint8_t* p = m_input.data() + m_offset;
    m_offset += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t CArchive::ReadUInt32()
{
    Need(4);
    const std::uint8_t* p = m_input.data() + m_offset;
    m_offset += 4;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

double CArchive::ReadDouble()
{
    Need(8);
    const std::uint8_t* p = m_input.data() + m_offset;
    m_offset += 8;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return std::bit_cast<double>(v);
}

void CArchive::WriteCount(std::uint32_t count)
{
    // Counts below 0xFFFF take 2 bytes, and 0xFFFF itself takes 6. For example, 70000 (0x11170) is
    // written as FF FF 70 11 01 00.
    if (count < 0xFFFF) {
        WriteUInt16(static_cast<std::uint16_t>(count));
    } else {
        WriteUInt16(0xFFFF);
        WriteUInt32(count);
    }
}

std::uint32_t CArchive::ReadCount()
{
    std::uint16_t small = ReadUInt16();
    return small != 0xFFFF ? small : ReadUInt32();
}

void CArchive::WriteIndexTag(std::uint32_t index)
{
    // For example, index 5 becomes 0x8005. Index 0x7FFF or above is written as 0x7FFF followed by
    // 0x80000000|index.
    if (index < kBigObjectTag) {
        WriteUInt16(static_cast<std::uint16_t>(kClassTag | index));
    } else {
        WriteUInt16(kBigObjectTag);
        WriteUInt32(kBigClassTag | index);
    }
}

void CArchive::WriteObjectClass(std::string_view className, std::uint16_t schema)
{
    std::uint32_t classIndex = 0;
    // A classIndex of 0 is taken as "not stored yet" and leads to a full class header.
    for (const auto& [name, index] : m_storedClasses)
        if (name == className)
            classIndex = index;
    if (classIndex != 0) {
        WriteIndexTag(classIndex);
    } else {
        WriteUInt16(kNewClassTag);
        WriteUInt16(schema);
        WriteUInt16(static_cast<std::uint16_t>(className.size()));
        WriteBytes(className.data(), className.size());
        // The new class takes the current number, and the object then takes the next one.
        m_storedClasses.emplace_back(std::string(className), m_mapCount++);
    }
    ++m_mapCount;  // the object itself
}

CArchive::ClassInfo CArchive::ReadObjectClass()
{
    std::uint16_t tag = ReadUInt16();
    std::uint32_t objectTag;
    // Outside the escape, bit 0x8000 moves up to 0x80000000. For example, 0x8005 becomes
    // 0x80000005 and 0xFFFF becomes 0x80007FFF, so a new-class tag passes the check below.
    if (tag == kBigObjectTag)
        objectTag = ReadUInt32();
    else
        objectTag = (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag);

    // A tag without the class bit is a null object or a reference to an earlier object, and both
    // are refused.
    if (!(objectTag & kBigClassTag)) {
        throw ArchiveException(
            ArchiveException::Cause::BadIndex,
            tag == kNullTag ? "null object in archive" : "object back-reference in archive");
    }
    if (m_mapCount >= kMaxMapCount)
        throw ArchiveException(ArchiveException::Cause::BadIndex, "too many objects in archive");

    ClassInfo info;
    if (tag == kNewClassTag) {
        info.schema = ReadUInt16();
        std::uint16_t length = ReadUInt16();
        // The name must be 1 to kMaxClassNameLength bytes long.
        if (length == 0 || length > kMaxClassNameLength)
            throw ArchiveException(ArchiveException::Cause::BadClass, "bad class name in archive");
        Need(length);
        info.name.assign(reinterpret_cast<const char*>(m_input.data() + m_offset), length);
        m_offset += length;
        // The class is numbered at the current count, as WriteObjectClass numbers it.
        m_loadedClasses.push_back({m_mapCount++, info});
    } else {
        std::uint32_t classIndex = objectTag & ~kBigClassTag;
        const LoadedClass* found = nullptr;
        for (const auto& c : m_loadedClasses)
            if (c.index == classIndex)
                found = &c;
        if (!found)
            throw ArchiveException(ArchiveException::Cause::BadIndex,
                                   "class reference to no class in archive");
        info = found->info;
    }
    // The object takes a number too, which keeps the count in step with the writer.
    ++m_mapCount;  // the object itself
    return info;
}

}  // namespace platform
