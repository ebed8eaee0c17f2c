// CZorvelDoc: reference-drawing files, the archive of the reference layer's figures.

#include "document/DocumentPrompts.h"
#include "document/WriteReported.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/FigureArchive.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <filesystem>
#include <span>

namespace fs = std::filesystem;

namespace {

fs::path Absolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    // On error the path is returned as given; otherwise it is made absolute and lexically
    // normalized.
    return ec ? fs::path(path) : p.lexically_normal();
}

void Inform(const std::string& text)
{
    platform::MessageBox(text, platform::kAppCaption, platform::Icon::Information);
}

// Cuts the links between chain points of different kinds: such points cannot share a list.
void SeparateKinds(const std::vector<std::unique_ptr<CElement>>& figures)
{
    for (const auto& f : figures) {
        CElement* prev = f->GetPrev();
        if (prev && prev->GetKind() != f->GetKind()) {
            // A neighbour's back link is cut only when it points at this figure.
            if (prev->GetNext() == f.get())
                prev->SetNext(nullptr);
            f->SetPrev(nullptr);
        }
        CElement* next = f->GetNext();
        if (next && next->GetKind() != f->GetKind()) {
            if (next->GetPrev() == f.get())
                next->SetPrev(nullptr);
            f->SetNext(nullptr);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void CZorvelDoc::OnReadReferences()
{
    // ReadRefCommand reads this flag to decide between replacing and adding.
    m_bReplaceRefs = 1;
    ReadRefCommand();
}

void CZorvelDoc::OnAddReferences()
{
    m_bReplaceRefs = 0;
    ReadRefCommand();
}

void CZorvelDoc::ReadRefCommand()
{
    std::optional<std::string> path = GetDocumentPrompts().ChooseFile(
        OpenFileRequest("ファイル読み込み(Reference drawing file)", kRefFileFilter, "DirHistRef"));
    // A cancelled choice or a failed read returns with no view update.
    if (!path || !AddReferenceDrawings(*path, m_bReplaceRefs))
        return;
    // Sampling is switched on when the reference layer now holds sampling figures; nothing here
    // switches it off.
    if (const CFigureList* sampling = GetFigureList(ID_FIG_SAMPLING, LAYER_REF);
        sampling && !sampling->empty())
        m_bSamplingActive = 1;
    UpdateAllViews(nullptr, HINT_REFERENCE_STATE);
    UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE);
}

void CZorvelDoc::SaveRefAsCommand()
{
    std::optional<std::string> path = GetDocumentPrompts().ChooseFile(
        SaveFileRequest(kRefFileFilter, "ref", m_strRefName, "DirHistRef"));
    if (!path || !WriteReferenceDrawings(*path))
        return;
    // The names come from the absolute normalized path, and the directory always gets a trailing
    // '/'.
    const fs::path written = Absolute(*path);
    m_strRefName = written.filename().string();
    m_strRefTitle = m_strRefName;
    m_strRefPath = written.string();
    m_strRefDir = written.parent_path().string() + "/";
    m_bTitleDirty = 1;
    // A file the list names already is not listed twice.
    const std::string row = "*|" + m_strRefName;
    for (const auto& r : m_rowList)
        if (r->m_strName == row)
            return;
    AddRowsFromNames({row}, 0);
}

void CZorvelDoc::SaveRefCommand()
{
    // Both the save check and the overwrite confirmation must pass.
    if (!CanSaveOver(m_strRefPath))
        return;
    if (!ConfirmOverwriteOf(m_strRefPath))
        return;
    if (WriteReferenceDrawings(m_strRefPath))
        m_bTitleDirty = 1;
}

void CZorvelDoc::ClearReferenceDrawings()
{
    ClearReferenceFigures();
    m_nRangeFirst = -1;
    m_nRangeLast = -1;
    m_strRefTitle.clear();
    m_strRefName = kDefaultRefName;
    m_bTitleDirty = 1;
    UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    UpdateAllViews(nullptr, HINT_FORGET_LAST_ITEM);
}

bool CZorvelDoc::CanSaveRefAs() const
{
    // True when some shown reference kind has figures, the same set WriteReferenceDrawings writes.
    return !ShownLayerFigures(LAYER_REF).empty();
}

bool CZorvelDoc::CanSaveRef() const
{
    // Needs undo records on the reference layer and a title from a read or a save.
    return !m_undoRef.empty() && !m_strRefTitle.empty();
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

int CZorvelDoc::ReadReferenceDrawings(const std::string& path, int setNames)
{
    // The read state is reset even when reading then fails.
    m_readFigures.clear();
    m_nSkippedFigures = 0;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        platform::ReportLoadFailure(path);
        return 0;
    }
    std::vector<std::unique_ptr<CElement>> figures;
    try {
        platform::WaitCursor wait;
        // An ArchiveException from the figure reader is reported and returns 0 with nothing kept.
        platform::CArchive ar(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ReadFigureList(ar, figures);
    } catch (const platform::ArchiveException&) {
        platform::ReportLoadFailure(path);
        return 0;
    }
    // total counts every figure read, skipped ones included.
    const int total = static_cast<int>(figures.size());

    // Figures of kinds the reference layer does not hold are left out (and counted).
    SeparateKinds(figures);
    for (auto& f : figures) {
        if (FindToolEntry(f->GetKind(), LAYER_REF))
            m_readFigures.push_back(std::move(f));
        else
            ++m_nSkippedFigures;
    }
    figures.clear();

    if (setNames) {
        const fs::path read = Absolute(path);
        m_strRefName = read.filename().string();
        m_strRefTitle = m_strRefName;
        m_strRefPath = read.string();
        m_strRefDir = read.parent_path().string() + "/";
        m_bTitleDirty = 1;
    }
    std::string report =
        platform::Format("描画データ読み込み正常終了\n\n%d items in\n%s\n", total, path.c_str());
    if (m_nSkippedFigures > 0)
        report += platform::Format("\n参照レイヤーに置けない図形 %d 個は読み込みませんでした。\n",
                                   m_nSkippedFigures);
    Inform(report);
    return 1;
}

int CZorvelDoc::AddReferenceDrawings(const std::string& path, int replace, int setNames)
{
    if (!ReadReferenceDrawings(path, setNames))
        return 0;
    // Replacing happens only after a successful read, so a failed read leaves the layer as it was.
    if (replace)
        ClearReferenceFigures();
    SetActiveLayer(LAYER_REF);
    if (!m_readFigures.empty()) {
        // The mark has kind ID_FIG_NONE and ends UndoLayer's loop after the UNDO_FROM_FILE
        // records, so undo takes back the whole read at once.
        PushUndoRecord(m_undoRef, UNDO_MARK, ID_FIG_NONE, nullptr, nullptr, nullptr, nullptr);
        for (auto& f : m_readFigures) {
            // Never null: ReadReferenceDrawings kept only kinds that have a reference-layer entry.
            ToolEntry* entry = FindToolEntry(f->GetKind(), LAYER_REF);
            entry->shown = 1;
            if (CountsFigure(*entry, *f))
                ++entry->count;
            if (entry->selectOnAdd)
                entry->selected = 1;
            Host().AddKind(*entry);
            Host().UpdateKind(*entry);
            CFigureList& list = ListOf(*entry);
            const int kind = f->GetKind();
            // Appended at the end with no chain slot, unlike RegisterFigure.
            CElement* added = list.Append(std::move(f));
            PushUndoRecord(m_undoRef, UNDO_FROM_FILE, kind, &list, nullptr, added, nullptr);
        }
    }
    RebuildVisibleFigureLists();
    m_readFigures.clear();
    // A replacing read cannot be taken back.
    if (replace)
        m_undoRef.clear();
    UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    return 1;
}

bool CZorvelDoc::WriteReferenceDrawings(const std::string& path)
{
    // Only shown kinds are written, in tool-table order.
    const FigureList figures = ShownLayerFigures(LAYER_REF);
    platform::CArchive ar;
    try {
        platform::WaitCursor wait;
        WriteFigureList(ar, figures);
    } catch (const std::exception&) {
        platform::ReportSaveFailure(path);
        return false;
    }
    const std::vector<std::uint8_t>& bytes = ar.Bytes();
    // On a failed write, false is returned without the success message.
    if (!WriteFileReported(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return false;
    Inform(platform::Format("描画データ書き込み正常終了\n\n%d items in\n%s\n",
                            static_cast<int>(figures.size()), path.c_str()));
    return true;
}
