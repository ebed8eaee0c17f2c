// CRowListLogic: clicks on the column headers: sorting, field labels, comments and file names
// edited row by row, and the figures or points a column counts deleted (or a reference
// converted) in every selected row.

#include "rowlist/RowListLogic.h"

#include "document/ZorvelDoc.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "rowlist/RowListDialogs.h"

namespace {

// Whether a row has anything in the column (rows without are not asked about).
bool HasContent(const CRowRecord& row, int column)
{
    // Point buffers are tested through their counts, and figure groups and dust runs through
    // emptiness; a column not listed never counts as having content.
    switch (column) {
        case kColChain:
            return row.ChainPointCount() != 0;
        case kColReference: {
            const int kind = row.GetReferenceKind();
            // Only reference kinds 2, 3 and 4 count as content; any other kind leaves the row
            // unasked.
            return kind == 2 || kind == 3 || kind == 4;
        }
        case kColBase:
            return row.SPointCount() != 0;
        case kColEnd:
            return row.TEPointCount() != 0;
        case kColDust:
            return !row.m_runsM.empty();
        case kColRestart:
            return row.APointCount() != 0;
        case kColGuide:
            return row.PointsG() != 0;
        case kColDots:
            return !row.m_dots.empty();
        case kColLines:
            return !row.m_lines.empty();
        case kColBoxes:
            return !row.m_boxes.empty();
        case kColEllipses:
            return !row.m_ellipses.empty();
        case kColTshapes:
            return !row.m_tshapes.empty();
        case kColHshapes:
            return !row.m_hshapes.empty();
        case kColChains:
            return !row.m_chains.empty();
        default:
            return false;
    }
}

std::string QuestionOf(const CRowRecord& row, int column)
{
    // Group columns report how many runs they hold, not how many points.
    auto runs = [](const PointRunList& list) { return static_cast<int>(list.size()); };
    switch (column) {
        case kColChain:
            return platform::Format("決点 tip: %d end: %d を削除しますよ！", row.m_nChainTip,
                                    row.ChainPointCount());
        case kColReference:
            // Kind 2 gets the line wording; every other kind gets the T wording.
            return row.GetReferenceKind() == 2 ? "基準 Line を削除／変換"
                                               : "基準 Tref を削除／変換";
        case kColBase:
            // A name beginning with an asterisk gets the Box wording with no count.
            return StartsWith(row.m_strName, "*")
                       ? std::string("始点 Box を削除しますよ！")
                       : platform::Format("始点 %d を削除しますよ！", row.SPointCount());
        case kColEnd:
            return platform::Format("終点 %d を削除しますよ！", row.TEPointCount());
        case kColDust:
            return platform::Format("除点 %d を削除しますよ！",
                                    static_cast<int>(row.m_runsM.size()));
        case kColRestart:
            return platform::Format("再出発点 %d を削除しますよ！", row.APointCount());
        case kColGuide:
            return platform::Format("助点 %d を削除しますよ！", row.PointsG());
        case kColDots:
            return platform::Format("点 %d を削除しますよ！", static_cast<int>(row.m_dots.size()));
        case kColLines:
            return platform::Format("線 %d を削除しますよ！", runs(row.m_lines));
        case kColBoxes:
            return platform::Format("四角形 %d を削除しますよ！", runs(row.m_boxes));
        case kColEllipses:
            return platform::Format("楕円形 %d を削除しますよ！", runs(row.m_ellipses));
        case kColTshapes:
            return platform::Format("T-字形図形 %d を削除しますよ！", runs(row.m_tshapes));
        case kColHshapes:
            return platform::Format("H-字形図形 %d を削除しますよ！", runs(row.m_hshapes));
        case kColChains:
            return platform::Format("チェイン %d を削除しますよ！", runs(row.m_chains));
        default:
            return {};
    }
}

// A line reference turned into a line or a dot (the reference stays).
void ConvertReference(CRowRecord& row, int choice, int erase)
{
    // Conversion reads the first two reference points, so a row with fewer is left as it is.
    if (row.RefPointCount() < 2)
        return;
    // Choices 5 to 7 make nothing yet: they must not empty the target either.
    if (choice >= 5)
        return;
    const Vec2 p0 = row.m_refPoints[0], p1 = row.m_refPoints[1];
    // Choice 1 appends one two-point line run; with erase set, the existing lines are emptied
    // first.
    if (choice == 1) {
        if (erase)
            row.m_lines.clear();
        CPointRun run;
        run.m_points = {p0, p1};
        row.m_lines.push_back(std::move(run));
    } else if (choice >= 2 && choice <= 4) {
        if (erase)
            row.m_dots.clear();
        // Choice 2 takes the first point, 3 the midpoint and 4 the second: from (0,0) and (4,2),
        // choice 3 adds the dot (2,1).
        row.m_dots.push_back(choice == 2 ? p0 : choice == 3 ? (p0 + p1) * 0.5 : p1);
    }
}

}  // namespace

void CRowListLogic::OnColumnClick(int column)
{
    // Every header click beeps, including a click on a column that the range check then ignores.
    platform::Beep(0);
    if (column == kColNumber)
        OnSortRows();
    else if (column == kColField)
        ToggleFieldLabels();
    else if (column >= 1 && column < kRowColumnCount)
        ApplyColumnAction(column);
}

int CRowListLogic::ToggleFieldLabels()
{
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.empty()) {
        platform::MessageBox("飛んでいるか止まったゾルベル君の項目を選択して下さい。");
        return 0;
    }
    // The zoom-up refusal is shown at most once per call, however many zoom rows are selected.
    bool toldZoom = false;
    for (std::size_t p = 0; p < selected.size(); ++p) {
        const int item = selected[p];
        CRowRecord* row = ItemRow(item);
        if (!row)
            continue;
        // Neither special row changes, however it was selected.
        if (item >= m_nItems - 2) {
            // With 10 items the special rows are 8 and 9: selecting only 8 gives the first
            // message, while 8 followed by 9, or 9 alone, gives the second; either way the loop
            // stops.
            const bool lastSelect = item == m_nItems - 2 && p + 1 == selected.size();
            platform::MessageBox(lastSelect ? "止まり木項目は変更できません。"
                                            : "止まり木とデルタ項目は変更できません。");
            break;
        }
        // Only the low two bits decide: 0 is refused, 3 is skipped silently, and 1 and 2 move to
        // their next field.
        const int kind = row->m_nKind & 3;
        if (kind == 0) {
            if (!toldZoom)
                platform::MessageBox("ゾルベル君のズームアップ項目は変更できません。");
            toldZoom = true;
            continue;
        }
        if (kind == 3)
            continue;
        m_doc.EditRowValue(*row, [](CRowRecord& r) { r.NextField(); });
        RedrawItem(item);
    }
    // The count is of selected items, with rows that were skipped or refused included.
    return static_cast<int>(selected.size());
}

void CRowListLogic::ReclassifyRow(int item, CRowRecord& row)
{
    row.UpdateKindFlags();
    const int kind = row.m_nKind;
    if (kind != kRowKindInterval) {
        const int base = kind & 3;
        // A row is prepared when the Base column reads Box, or when it has more than one S point
        // or at least two A points together with at least one TE point.
        const bool prepared =
            RowColumnText(row, kColBase, Terminate()) == "Box" ||
            ((row.SPointCount() > 1 || row.APointCount() >= 2) && row.TEPointCount() >= 1);
        // Only base 1, or base 0 without a chain tip, is rewritten, and the upper bits stay: kind
        // 5 unprepared becomes (5 & ~3) | 2 = 6.
        if (base == 1 || (base == 0 && row.m_nChainTip == 0))
            row.m_nKind = (kind & ~3) | (prepared ? 1 : 2);
    }
    // This also runs when the kind did not change, and the item is then scrolled into view.
    SetRowKind(item, row, -1);
    Window().EnsureVisible(item, false);
}

void CRowListLogic::ApplyColumnAction(int column)
{
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.empty())
        return;
    // The count is announced before any row is edited or asked about.
    platform::MessageBox(
        platform::Format("%d lines are selected", static_cast<int>(selected.size())),
        platform::kAppCaption, platform::Icon::Information);
    // Once All is answered, ask stays false and later rows are cleared without the HasContent
    // check, so empty rows are also reclassified.
    bool ask = true;
    // A row changed by any column, in its texts as in its figures, marks the point file after
    // the last selected row or at a Cancel. The mark stays until a save, also when a later edit
    // puts a text back (the edit mark compares the texts).
    bool changed = false;
    for (int item : selected) {
        // Negative items and the last two rows are never changed by a column action.
        if (item < 0 || item >= m_nItems - 2)
            continue;
        CRowRecord& row = *ItemRow(item);
        if (column == kColComment || column == kColImage) {
            const bool comment = column == kColComment;
            std::string text = comment ? row.m_strComment : row.m_strName;
            // A refused edit ends the whole loop; rows already edited keep their change and still
            // set the mark.
            if (!Host().EditRowText(comment ? 151 : 191, row, text))
                break;
            // A text confirmed as it stood changes nothing.
            if (text == (comment ? row.m_strComment : row.m_strName))
                continue;
            m_doc.EditRowValue(row, [&](CRowRecord& r) {
                if (comment)
                    r.SetComment(std::move(text));
                else
                    r.SetName(std::move(text));
            });
            RedrawItem(item);
            changed = true;
            continue;
        }
        if (ask) {
            if (!HasContent(row, column))
                continue;
            const std::string question = platform::Format("Number:    %d\nFilename:  %s\n\n",
                                                          row.m_nNumber, row.m_strName.c_str()) +
                                         QuestionOf(row, column);
            platform::Beep(0);
            int answer;
            if (column == kColReference) {
                // The dialog starts from the last choice and erase flag. They are stored back only
                // when it was not cancelled, so the next row and the next click reuse them.
                FigureConvertValues values{question, m_nConvertChoice, m_bEraseTarget};
                answer = Host().AskFigureConvert(values);
                if (answer != kDialogCancel) {
                    m_nConvertChoice = values.choice;
                    m_bEraseTarget = values.erase;
                }
            } else {
                answer = Host().AskFigureDelete(question);
            }
            // Cancel stops at this row, and the rows before it stay changed.
            if (answer == kDialogCancel)
                break;
            if (answer == kDialogAll)
                ask = false;
        }
        switch (column) {
            case kColChain:
                row.m_nChainTip = 0;
                row.ReplacePointBuffer(row.m_chainPoints, {});
                break;
            case kColReference:
                // A choice of zero or less deletes the reference points; a positive choice
                // converts them and keeps them.
                if (m_nConvertChoice <= 0)
                    row.ReplacePointBuffer(row.m_refPoints, {});
                else
                    ConvertReference(row, m_nConvertChoice, m_bEraseTarget);
                break;
            case kColBase:
                row.ReplacePointBuffer(row.m_sPoints, {});
                break;
            case kColEnd:
                row.ReplacePointBuffer(row.m_tePoints, {});
                break;
            case kColDust:
                row.m_runsM.clear();
                break;
            case kColRestart:
                row.ReplacePointBuffer(row.m_aPoints, {});
                break;
            case kColGuide:
                row.m_runsG.clear();
                break;
            case kColDots:
                row.m_dots.clear();
                break;
            default:
                // The remaining group columns clear whichever run list GroupOfColumn returns; a
                // null result clears nothing, but the row is still reclassified.
                if (PointRunList* group = GroupOfColumn(row, column))
                    group->clear();
                break;
        }
        // Reclassifying follows every deletion, since the kind depends on the point counts that
        // were just removed.
        ReclassifyRow(item, row);
        changed = true;
    }
    if (changed)
        m_doc.SetPointModified(1);
}
