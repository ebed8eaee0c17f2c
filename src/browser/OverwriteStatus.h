#pragma once
// What the file-exists dialogs show of a file about to be written over (folder, name, size,
// times, attributes), whether it may be written over at all, and the backup they can make of
// it first. The attribute bits are those the texts speak of; on this system read-only is the
// mark platform/ReadOnlyMark.h reads, hidden a leading '.', and "system" any entry that is
// neither a plain file nor a folder (devices, pipes, sockets).

#include <cstdint>
#include <string>

inline constexpr int kAttrReadOnly = 0x01;
inline constexpr int kAttrHidden = 0x02;
inline constexpr int kAttrSystem = 0x04;
inline constexpr int kAttrVolume = 0x08;
inline constexpr int kAttrDirectory = 0x10;
inline constexpr int kAttrArchive = 0x20;

// The message when an entry must not be written over.
inline constexpr const char* kUnfitFileMessage = "ファイルの選択が不適切です";
// Asked before an older backup is replaced.
inline constexpr const char* kReplaceBackupQuestion =
    "バックアップファイル\n\t%s\nはすでにあります。新しいバックアップで置き換えますか？\n";

class COverwriteStatus {
public:
    enum class Backup { Asked, Refused, Failed };

    // Fills the texts for `folder` + `name` (folder with its trailing '/'). False after the
    // message when the entry must not be written over: a folder, a system entry, or a name
    // whose only '.' is its first character.
    bool SetFileStatus(const std::string& name, const std::string& folder);
    // Before writing over: a read-only file becomes writable (its times stay).
    bool MakeWritable() const;
    // The backup name by choice: 0 ".bak", 1 ".$" and 2 ".#" followed by the extension
    // without its first character.
    std::string BackupPath(int choice) const;
    // Whether an entry has the backup name already (the caller asks before replacing it).
    bool BackupExists(int choice) const;
    // Asks the save that follows to keep the file's old bytes under its backup name (replacing
    // an older backup) once the new ones are written completely (platform::RequestBackup);
    // until then nothing changes, and a failed save leaves the file as it was. Refused (after the
    // message) when the backup name is taken by an entry that must not be replaced; Failed (after a
    // message with the cause) when the file is gone.
    Backup MakeBackup(int choice) const;

    // "999 バイト", "1,005 バイト" ... at most four groups.
    static std::string SizeText(std::uint64_t bytes);
    // "Normal", or "ReadOnly  ", "Hidden  " and "Archive  " for the bits set.
    static std::string AttributeText(int attributes);
    // The attribute bits of an existing entry; -1 when there is none.
    static int AttributesOf(const std::string& path);

    std::string m_strAttributes;
    std::string m_strFolder;
    std::string m_strSize;
    std::string m_strAccessed;
    std::string m_strCreated;
    std::string m_strModified;
    std::string m_strName;
    std::string m_strPath;
    std::string m_strStem;
    std::string m_strExt;
    int m_nAttributes = 0;
};
