#pragma once
// Object archives in the binary layout of the old class library, so that files written by the
// old program read here and files written here read there.
//
// All numbers are little-endian without padding. A count is a 16-bit word, or 0xFFFF followed by
// a 32-bit value when it does not fit. Every object is framed by its class: the first object of
// a class in an archive carries the new-class tag 0xFFFF, the schema (16 bits), the length of the
// class name (16 bits) and the name's bytes; later objects of the class carry a reference to that
// class, 0x8000 | its index. One index counter, starting at 1, numbers classes and objects alike
// in the order they appear; an index of 0x7FFF or more is written as the word 0x7FFF followed by
// the 32-bit value 0x80000000 | index. The object's own record follows its class.
//
// The loader refuses what our writers never produce: null objects, references back to an object
// already read, class indexes that name no class, and over-long class names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ArchiveException : public std::runtime_error {
public:
    enum class Cause {
        Generic,
        EndOfFile,  // a record runs past the end of the data
        BadIndex,   // a null tag, an object back-reference or a class index that names nothing
        BadClass,   // a class name that nobody knows, or one that cannot be read
        BadSchema,  // a schema other than the one the class writes
        BadValue,   // a value no figure can hold (not finite, absurdly large, impossible count)
    };

    ArchiveException(Cause cause, const std::string& what)
        : std::runtime_error(what), m_cause(cause)
    {
    }
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

class CArchive {
public:
    // The longest class name the old loader accepted, not counting a terminator.
    static constexpr std::size_t kMaxClassNameLength = 63;

    // A storing archive that collects its bytes in memory.
    CArchive();
    // A loading archive over bytes that the caller keeps alive while it reads.
    explicit CArchive(std::span<const std::uint8_t> bytes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Plain values. The readers throw ArchiveException (EndOfFile) when the data runs out.
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteDouble(double value);
    void WriteBytes(const void* data, std::size_t size);
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    double ReadDouble();

    void WriteCount(std::uint32_t count);
    std::uint32_t ReadCount();

    // The class framing of one object; both give the object the next index.
    void WriteObjectClass(std::string_view className, std::uint16_t schema);
    struct ClassInfo {
        std::string name;
        std::uint16_t schema = 0;
    };
    // The class of the next object. Unknown names and schemas are the caller's to judge.
    ClassInfo ReadObjectClass();

    // Bytes not read yet (loading).
    std::size_t Remaining() const { return m_input.size() - m_offset; }
    // What was stored so far (storing).
    const std::vector<std::uint8_t>& Bytes() const { return m_output; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(m_output); }

private:
    void Need(std::size_t size) const;
    void WriteIndexTag(std::uint32_t index);

    bool m_storing;
    std::vector<std::uint8_t> m_output;
    std::span<const std::uint8_t> m_input;
    std::size_t m_offset = 0;
    // Index 0 stands for the null object; classes and objects count from 1.
    std::uint32_t m_mapCount = 1;
    std::vector<std::pair<std::string, std::uint32_t>> m_storedClasses;
    struct LoadedClass {
        std::uint32_t index;
        ClassInfo info;
    };
    std::vector<LoadedClass> m_loadedClasses;
};

}  // namespace platform
