#pragma once
// What an AVI file's chunks say about its frames, read from the file as the AVI and OpenDML
// layouts define them (independent of the writer): the counts of its headers, the frames each
// RIFF holds, and its indexes, with every standard-index entry checked against the chunk it
// names.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct AviFacts {
    std::string error;               // empty when the file's chunks nest as they must
    std::vector<std::string> riffs;  // the RIFF types in order: "AVI ", "AVIX", ...
    std::uint32_t mainFrames = 0;    // avih dwTotalFrames
    std::uint32_t streamLength = 0;  // the video stream's strh dwLength
    bool odml = false;               // LIST odml with dmlh
    std::uint32_t odmlFrames = 0;    // dmlh dwTotalFrames
    bool superIndex = false;         // the stream's indx
    struct SuperEntry {
        std::uint64_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t duration = 0;
    };
    std::vector<SuperEntry> superEntries;
    std::vector<std::uint32_t> framesPerRiff;  // the "##db" / "##dc" chunks of each movi list
    // The entries of each standard index ("ix##") in the movi lists, in file order, and whether
    // every entry names a chunk of the stream with the entry's size; the super index's entries
    // lead to them.
    std::vector<std::uint32_t> standardIndexes;
    std::vector<std::uint64_t> standardIndexAt;
    bool standardEntriesMatch = true;
    bool hasIdx1 = false;
    std::uint32_t idx1Entries = 0;
};

AviFacts ReadAviFacts(const std::filesystem::path& path);

}  // namespace testsupport
