#pragma once
// The dialogs the image views open from their logic. The ui installs Qt ones at start-up;
// tests install scripted ones. Without any, every dialog is cancelled.

#include <cstdint>
#include <string>

class CImgcb;

class CImageViewDialogs {
public:
    virtual ~CImageViewDialogs() = default;
    // The raw image dialog for an unknown file: `info` is shown (" .EXT\n 1234"), the format's
    // width, height, direction and header size are the proposal and, on OK, the answer.
    virtual bool AskRawFormat(const std::string& info, std::uint64_t fileSize, CImgcb& format) = 0;
};

CImageViewDialogs& GetImageViewDialogs();
// Installs dialogs (not owned); null restores the cancelling default. Returns the previous ones.
CImageViewDialogs* SetImageViewDialogs(CImageViewDialogs* dialogs);
