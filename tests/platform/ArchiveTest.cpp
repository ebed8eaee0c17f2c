/*
 * Byte-level tests of platform::CArchive: values written and read back in little-endian order,
 * counts stored as a word or an escaped dword, and class tags whose new-class records, class
 * references and big tag share one running index with objects. The helpers build raw records by
 * hand, so each test compares exact bytes and then reads them back. The loader cases check which
 * ArchiveException cause each malformed input gets.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::ArchiveException;
using platform::CArchive;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Le16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// A new-class record: the FFFF tag, the schema word (1 here), the name's length word, then the
// name's bytes with no terminator.
Bytes NewClass(const char* name)
{
    Bytes b = {0xFF, 0xFF, 0x01, 0x00};
    std::string s(name);
    Bytes len = Le16(static_cast<std::uint16_t>(s.size()));
    b.insert(b.end(), len.begin(), len.end());
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Reads the given number of class tags and returns the cause of the first exception; Generic means
// nothing was thrown, and no case below expects that.
ArchiveException::Cause CauseOfReadingClasses(const Bytes& bytes, int objects)
{
    CArchive ar(bytes);
    try {
        for (int i = 0; i < objects; ++i)
            ar.ReadObjectClass();
    } catch (const ArchiveException& e) {
        return e.GetCause();
    }
    return ArchiveException::Cause::Generic;
}

}  // namespace

TEST(Archive, ValuesAreLittleEndianWithoutPadding)
{
    CArchive ar;
    ar.WriteUInt16(0x1234);
    ar.WriteInt32(-2);
    ar.WriteDouble(1.5);
    // 0x1234 is 34 12, -2 is FE FF FF FF, and 1.5 is the double 0x3FF8000000000000, whose high
    // bytes F8 3F come last.
    EXPECT_EQ(ar.Bytes(),
              (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));

    Bytes bytes = ar.Bytes();
    CArchive in(bytes);
    EXPECT_EQ(in.ReadUInt16(), 0x1234);
    EXPECT_EQ(in.ReadInt32(), -2);
    EXPECT_EQ(in.ReadDouble(), 1.5);
    EXPECT_EQ(in.Remaining(), 0u);
    // Reading past the last byte must throw EndOfFile rather than return a value.
    try {
        in.ReadUInt16();
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.GetCause(), ArchiveException::Cause::EndOfFile);
    }
}

TEST(Archive, CountsUseAWordOrAnEscapedDword)
{
    struct Case {
        std::uint32_t count;
        Bytes bytes;
    };
    // Counts below 0xFFFF take one word; from 0xFFFF up, the FFFF escape is followed by a 32-bit
    // count, so 0xFFFF itself takes six bytes.
    const Case cases[] = {
        {0, {0, 0}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : cases) {
        CArchive ar;
        ar.WriteCount(c.count);
        EXPECT_EQ(ar.Bytes(), c.bytes) << c.count;
        CArchive in(c.bytes);
        EXPECT_EQ(in.ReadCount(), c.count);
    }
}

TEST(Archive, ClassesAndObjectsShareOneIndexCounter)
{
    // Classes A, A, B, A: FFFF(A) is class 1 and object 2, 8001 object 3, FFFF(B) class 4 and
    // object 5, then 8001 again.
    CArchive ar;
    ar.WriteObjectClass("CDot", 1);
    ar.WriteObjectClass("CDot", 1);
    ar.WriteObjectClass("CLine", 1);
    ar.WriteObjectClass("CDot", 1);
    ar.WriteObjectClass("CLine", 1);
    const Bytes expected =
        Cat({NewClass("CDot"), {0x01, 0x80}, NewClass("CLine"), {0x01, 0x80}, {0x04, 0x80}});
    EXPECT_EQ(ar.Bytes(), expected);

    CArchive in(expected);
    for (const char* name : {"CDot", "CDot", "CLine", "CDot", "CLine"}) {
        auto info = in.ReadObjectClass();
        EXPECT_EQ(info.name, name);
        EXPECT_EQ(info.schema, 1);
    }
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, LargeIndexesUseTheBigTag)
{
    // Enough objects of one class push the next class's index past 0x7FFE.
    CArchive ar;
    ar.WriteObjectClass("CDot", 1);  // class 1, object 2
    for (int i = 0; i < 0x7FFC; ++i)
        ar.WriteObjectClass("CDot", 1);  // objects 3 .. 0x7FFE
    // A reference to this class would be 0x8000 | 0x7FFF = 0xFFFF, which is the new-class tag, so
    // the next reference needs the big tag.
    ar.WriteObjectClass("CLine", 1);     // class 0x7FFF, object 0x8000
    const std::size_t before = ar.Bytes().size();
    ar.WriteObjectClass("CLine", 1);
    ar.WriteObjectClass("CDot", 1);
    const Bytes tail(ar.Bytes().begin() + static_cast<std::ptrdiff_t>(before), ar.Bytes().end());
    // The big tag is the word 7FFF followed by the dword 0x80007FFF, the class bit set on index
    // 0x7FFF; class 1 still fits the short form 01 80.
    EXPECT_EQ(tail, (Bytes{0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x80}));

    Bytes bytes = ar.Bytes();
    CArchive in(bytes);
    // One first CDot plus the 0x7FFC repeats gives 0x7FFD CDot tags before the two CLines.
    for (int i = 0; i < 0x7FFD; ++i)
        ASSERT_EQ(in.ReadObjectClass().name, "CDot");
    EXPECT_EQ(in.ReadObjectClass().name, "CLine");
    EXPECT_EQ(in.ReadObjectClass().name, "CLine");
    EXPECT_EQ(in.ReadObjectClass().name, "CDot");
}

TEST(Archive, LoaderRefusesWhatNoWriterProduces)
{
    using Cause = ArchiveException::Cause;
    struct Case {
        const char* what;
        Bytes bytes;
        int objects;
        Cause cause;
    };
    // An index without the 0x8000 bit names an object, which this reader refuses; so do class
    // references to objects or to unused indexes, empty or 64-byte names, and records that end
    // early.
    const Case cases[] = {
        {"null object", {0x00, 0x00}, 1, Cause::BadIndex},
        {"back-reference to object 2", Cat({NewClass("CDot"), {0x02, 0x00}}), 2, Cause::BadIndex},
        {"big back-reference", {0xFF, 0x7F, 0x02, 0, 0, 0}, 1, Cause::BadIndex},
        {"reference to an object, not a class", Cat({NewClass("CDot"), {0x02, 0x80}}), 2,
         Cause::BadIndex},
        {"reference to no class", {0x05, 0x80}, 1, Cause::BadIndex},
        {"empty class name", {0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}, 1, Cause::BadClass},
        {"class name too long", Cat({{0xFF, 0xFF, 0x01, 0x00}, Le16(64), Bytes(64, 'A')}), 1,
         Cause::BadClass},
        {"class name cut short",
         {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'D'},
         1,
         Cause::EndOfFile},
        {"tag cut short", {0xFF}, 1, Cause::EndOfFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CauseOfReadingClasses(c.bytes, c.objects), c.cause) << c.what;
}

TEST(Archive, SchemaIsReportedForTheCallerToJudge)
{
    // Schema 2 differs from the 1 every writer above uses, yet the read succeeds and only reports
    // it.
    Bytes bytes = {0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00, 'C', 'D', 'o', 't'};
    CArchive in(bytes);
    auto info = in.ReadObjectClass();
    EXPECT_EQ(info.name, "CDot");
    EXPECT_EQ(info.schema, 2);
}
