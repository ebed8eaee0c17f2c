/*
 * Fakes that stand in for what the document asks of its host, its dialogs, its file prompts, its
 * observers and the profile, each recording what it was asked so tests can check it.
 * ScriptedDialogs, ScriptedFilePrompts and ScopedProfile install themselves through a global
 * setter on construction and put back the one they replaced on destruction, so their lifetimes
 * must nest. Scripted answers sit in deques taken front first, and an empty queue gives the
 * fallback answer each class names. FakeHost and HintRecorder only record, though FakeHost also
 * tracks the current pane and HintRecorder can forward each hint to a test's callback.
 */
#pragma once
// Stand-ins for what the document asks of the application and the user: a host that records
// the bar and pane requests, dialogs that answer from a script, and an observer that records
// the hints it receives.

#include "document/DocumentDialogs.h"
#include "document/DocumentHost.h"
#include "document/DocumentPrompts.h"
#include "document/ZorvelDoc.h"
#include "image/AviWriter.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FakeHost : public CDocumentHost {
public:
    void SwitchLayerToolBars(int layer) override { toolSetLayers.push_back(layer); }
    void CommitPaneParams() override { ++paneCommits; }
    // Returns the pane that was current before the switch: with the starting pane of 3,
    // SwitchToolPane(5) returns 3 and leaves pane at 5.
    int SwitchToolPane(int kind) override
    {
        paneSwitches.push_back(kind);
        int previous = pane;
        pane = kind;
        return previous;
    }
    void AddKind(const ToolEntry& entry) override { addedKinds.push_back(entry.kind); }
    void UpdateKind(const ToolEntry& entry) override { updatedKinds.push_back(entry.kind); }
    void RemoveKind(int kind, int layer) override { removedKinds.push_back(kind); }
    void RemoveLayerKinds(int layer) override { removedLayers.push_back(layer); }
    void ShowLayer(int layer) override { shownLayers.push_back(layer); }
    bool FixedMovingBoxes() const override { return fixedBoxes; }
    void FillPatternCombo(const std::vector<std::string>& patterns, int selected) override
    {
        patternCombo = patterns;
        patternSelected = selected;
    }
    void FillFolderCombo(const std::vector<std::string>& folders) override
    {
        folderCombo = folders;
    }
    std::optional<ScaleDialogResult> AskScaleLength(double length) override
    {
        scaleAsked.push_back(length);
        return scale;
    }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }

    std::vector<int> toolSetLayers;
    int paneCommits = 0;
    int pane = 3;
    std::vector<int> paneSwitches;
    std::vector<int> addedKinds, updatedKinds, removedKinds, removedLayers, shownLayers;
    bool fixedBoxes = false;
    std::vector<std::string> patternCombo, folderCombo;
    int patternSelected = -1;
    // Returned unchanged on every AskScaleLength call; it is not consumed, unlike the deques of
    // the scripted classes.
    std::optional<ScaleDialogResult> scale;
    std::vector<double> scaleAsked;
    std::vector<std::string> recent;
};

// Answers in order; a dialog without a scripted answer is cancelled.
class ScriptedDialogs : public CDocumentDialogs {
public:
    // Keeps the dialogs it replaced so the destructor can restore them; destroying two instances
    // out of creation order would leave a destroyed object installed.
    ScriptedDialogs() { m_previous = SetDocumentDialogs(this); }
    ~ScriptedDialogs() override { SetDocumentDialogs(m_previous); }

    struct Registration {
        int answer = kDialogYes;
        int check = -1;  // -1 leaves the box as shown
    };
    struct Asked {
        bool rowsDialog;
        std::string message;
        int shownCheck;
    };

    int RegisterRows(const std::string& message, int& check) override
    {
        return Answer(true, message, check);
    }
    int RegisterConfirm(const std::string& message, int& check) override
    {
        return Answer(false, message, check);
    }
    std::optional<COLORREF> ChooseColor(COLORREF initial, CustomColors& custom) override
    {
        colorInitial.push_back(initial);
        customSeen.push_back(custom);
        if (colors.empty())
            return std::nullopt;
        std::optional<COLORREF> c = colors.front();
        colors.pop_front();
        return c;
    }
    // onCodec runs before the answer so a test can change the writer's settings; the answer itself
    // is codecOk whether or not the hook ran.
    bool ChooseAviCodec(CAviGraphWriter& writer) override
    {
        ++codecAsked;
        if (onCodec)
            onCodec(writer);
        return codecOk;
    }
    // The options are recorded as the document filled them, before being overwritten; on cancel
    // they are left as the document passed them.
    bool ChooseAviCompression(AviCompressOptions& options) override
    {
        ++compressionAsked;
        compressionShown.push_back(options);
        if (!compressionOk)
            return false;
        options = compression;
        return true;
    }

    std::deque<Registration> registrations;
    std::vector<Asked> asked;
    std::deque<std::optional<COLORREF>> colors;
    std::vector<COLORREF> colorInitial;
    std::vector<CustomColors> customSeen;
    bool codecOk = true;
    int codecAsked = 0;
    // The compression options' answer: OK with `compression`, or cancelled.
    bool compressionOk = true;
    // Copied over the caller's options on every accepted call, so one value serves every movie
    // until a test changes it.
    AviCompressOptions compression;
    int compressionAsked = 0;
    std::vector<AviCompressOptions> compressionShown;
    std::function<void(CAviGraphWriter&)> onCodec;

private:
    // The check value is recorded before any change. A registration of {kDialogYes, 1} sets check
    // to 1 and returns kDialogYes; a check of -1, or a kDialogCancel answer, leaves check as it
    // was.
    int Answer(bool rows, const std::string& message, int& check)
    {
        asked.push_back({rows, message, check});
        if (registrations.empty())
            return kDialogCancel;
        Registration r = registrations.front();
        registrations.pop_front();
        if (r.answer != kDialogCancel && r.check >= 0)
            check = r.check;
        return r.answer;
    }
    CDocumentDialogs* m_previous = nullptr;
};

// Dialog answers given in order: a file dialog without a path is cancelled, a file-exists
// question without an answer is confirmed.
class ScriptedFilePrompts : public CDocumentPrompts {
public:
    ScriptedFilePrompts() { m_previous = SetDocumentPrompts(this); }
    ~ScriptedFilePrompts() override { SetDocumentPrompts(m_previous); }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        if (paths.empty())
            return std::nullopt;
        std::string p = paths.front();
        paths.pop_front();
        return p;
    }
    // Folder and name are joined as given with no separator added. With backup on, "d/x.png" asks
    // for "d/x.bak" as its backup before the answer is taken.
    bool ConfirmOverwrite(const std::string& name, const std::string& folder) override
    {
        confirmed.push_back(folder + name);
        // The file-exists dialog's Backup asks the save that follows for the backup.
        if (backupOnConfirm)
            platform::RequestBackup(folder + name,
                                    std::filesystem::path(folder + name).replace_extension(".bak"));
        if (overwrite.empty())
            return true;
        bool answer = overwrite.front();
        overwrite.pop_front();
        return answer;
    }
    // The same split result is given on every call; the image's row count is kept from the latest
    // call only.
    std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest& request,
                                                 int imageRows) override
    {
        requests.push_back(request);
        splitRows = imageRows;
        return split;
    }

    std::deque<std::string> paths;
    std::deque<bool> overwrite;
    bool backupOnConfirm = false;
    std::optional<SplitDialogResult> split;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> confirmed;
    int splitRows = -1;

private:
    CDocumentPrompts* m_previous = nullptr;
};

struct ReceivedHint {
    int code;
    HintPayload payload;
};

class HintRecorder : public CDocObserver {
public:
    // Each hint is stored before the callback runs, so a callback that reads received already sees
    // the current hint.
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        received.push_back({hint, payload});
        if (onHint)
            onHint(hint, payload);
    }
    void OnInitialUpdate() override { ++initialUpdates; }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& r : received)
            codes.push_back(r.code);
        return codes;
    }
    // The comparison adds 1 for each match and 0 otherwise.
    int Count(int code) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.code == code;
        return n;
    }
    // Searches from the newest hint backwards; the pointer aims into received and is invalidated
    // when a later hint makes the vector grow.
    const ReceivedHint* Last(int code) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    std::vector<ReceivedHint> received;
    std::function<void(int, const HintPayload&)> onHint;
    int initialUpdates = 0;
};

// A fresh in-memory profile for a test's lifetime.
class ScopedProfile {
public:
    // Swaps in an empty in-memory profile so settings a test writes stay out of the real profile;
    // the destructor hands the previous one back.
    ScopedProfile()
    {
        m_previous = platform::SetProfile(std::make_unique<platform::MemoryProfile>());
    }
    ~ScopedProfile() { platform::SetProfile(std::move(m_previous)); }

private:
    std::unique_ptr<platform::Profile> m_previous;
};
