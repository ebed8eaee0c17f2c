// The row list over 100,000 rows: building the list and its first paint, sorting by number and
// repainting, a state change of every row; against two bare QAbstractTableModels in the same
// list view, with the same state images and kind pictures: one over a vector of every text made
// up front (_Bare), one that makes a text only when the view asks for it (_Lazy). The memory the
// list keeps per row is reported beside that of the rows themselves.

#include "document/ZorvelDoc.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/RowListArt.h"
#include "rowlist/ui/ZorvelView.h"
#include "widgets/ui/ListViewEx.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <numeric>

namespace {

// FillRows adds two special rows after these, so each list has 100,002 rows.
constexpr int kRows = 100000;

// The heap bytes currently in allocated chunks, as reported by glibc; the difference between two
// readings is the memory that a step keeps.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Rows of the kinds that take check marks: rows prepared for tracing, rows with chains, rows
// with drawn figures, tracks.
void FillRows(CZorvelDoc& doc)
{
    // Cleared first, so filling the same document again does not add to its rows.
    doc.m_rowList.clear();
    for (int r = 0; r < kRows; ++r) {
        std::unique_ptr<CRowRecord> row;
        // r % 4 cycles through four kinds, 25,000 rows each; for example r = 5 lands in case 1.
        switch (r % 4) {
            case 0:
                row = std::make_unique<CRowRecord>(kRowKindTracePrepared,
                                                   "img_" + std::to_string(r) + ".bmp", r, "");
                row->m_sPoints.assign(2, Vec2(1.0, 2.0));
                row->m_tePoints.assign(1, Vec2(3.0, 4.0));
                break;
            case 1:
                row = std::make_unique<CRowRecord>(kRowKindChain,
                                                   "img_" + std::to_string(r) + ".bmp", r, "tip");
                row->m_chainPoints.assign(8, Vec2(1000.0, 2000.0));
                row->m_nChainTip = 6;
                break;
            case 2:
                row = std::make_unique<CRowRecord>(kRowKindImage | kRowKindHasPoints,
                                                   "img_" + std::to_string(r) + ".bmp", r, "");
                row->m_dots.assign(3, Vec2(1.0, 2.0));
                row->m_lines.push_back(CPointRun{{Vec2(), Vec2(1, 1)}});
                break;
            // Track rows: chains of 9 points whose tip equals the count.
            default:
                row = std::make_unique<CRowRecord>(kRowKindChain, "*Cell_" + std::to_string(r), r,
                                                   "a.avi<1> - a.avi<9>");
                row->m_chainPoints.assign(9, Vec2(1.0, 2.0));
                row->m_nChainTip = 9;
                break;
        }
        doc.m_rowList.push_back(std::move(row));
    }
    // Two special rows go last; every sort and reversal below stops at end() - 2, so they stay in
    // place.
    doc.m_rowList.push_back(
        std::make_unique<CRowRecord>(kRowKindSelect, "Select Image", kRows, ""));
    doc.m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindInterval, "No. Intval", 1, ""));
}

// The same texts, kind pictures and state images held in vectors.
class BareModel : public QAbstractTableModel {
public:
    // The row count comes from states; texts is kRowColumnCount times longer.
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(states.size()); }
    int columnCount(const QModelIndex& = {}) const override { return kRowColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto r = static_cast<std::size_t>(index.row());
        switch (role) {
            case Qt::DisplayRole:
                // Texts are stored row by row: row r, column c is at r * kRowColumnCount + c.
                return texts[r * kRowColumnCount + static_cast<std::size_t>(index.column())];
            case Qt::DecorationRole:
                // Only column 0 shows a picture and a state image; the other columns return none
                // and 0.
                return index.column() == 0 ? QVariant::fromValue(RowKindIcon(kinds[r]))
                                           : QVariant();
            case StateImageRole:
                return index.column() == 0 ? states[r] : 0;
            default:
                return {};
        }
    }
    // Makes every text of every row up front, between begin and end of a model reset, so the view
    // drops the indexes it held.
    void Build(const CZorvelDoc& doc)
    {
        beginResetModel();
        texts.clear();
        states.clear();
        kinds.clear();
        numbers.clear();
        for (const auto& row : doc.m_rowList) {
            for (int c = 0; c < kRowColumnCount; ++c)
                texts.push_back(QString::fromStdString(RowColumnText(*row, c, 0)));
            states.push_back(StateImageOf(row->m_nKind, kStatePlain));
            kinds.push_back(row->m_nKind);
            numbers.push_back(row->m_nNumber);
        }
        endResetModel();
    }
    // Rows [0, n) by number, the last two (the special rows) left in place.
    void SortByNumber()
    {
        // n leaves out the two special rows: with 100,002 rows it is 100,000.
        const std::size_t n = states.size() - 2;
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        // A stable sort of indexes keeps rows with equal numbers in their old order; the four
        // vectors are then permuted by the same order.
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
        // The reset begins only after the order is known and ends after the swaps, so the view
        // never reads the vectors half permuted.
        beginResetModel();
        std::vector<QString> sortedTexts;
        sortedTexts.reserve(texts.size());
        std::vector<int> sortedStates, sortedKinds, sortedNumbers;
        for (std::size_t i : order) {
            for (int c = 0; c < kRowColumnCount; ++c)
                sortedTexts.push_back(
                    std::move(texts[i * kRowColumnCount + static_cast<std::size_t>(c)]));
            sortedStates.push_back(states[i]);
            sortedKinds.push_back(kinds[i]);
            sortedNumbers.push_back(numbers[i]);
        }
        // The two special rows are copied last, unchanged.
        for (std::size_t i = n; i < states.size(); ++i) {
            for (int c = 0; c < kRowColumnCount; ++c)
                sortedTexts.push_back(
                    std::move(texts[i * kRowColumnCount + static_cast<std::size_t>(c)]));
            sortedStates.push_back(states[i]);
            sortedKinds.push_back(kinds[i]);
            sortedNumbers.push_back(numbers[i]);
        }
        texts.swap(sortedTexts);
        states.swap(sortedStates);
        kinds.swap(sortedKinds);
        numbers.swap(sortedNumbers);
        endResetModel();
    }
    // Swaps row i with row n - 1 - i for i < n / 2, leaving the middle row of an odd n in place.
    // It is called with timing paused just before SortByNumber, whose reset tells the view about
    // the final order.
    void Reverse()
    {
        const std::size_t n = states.size() - 2;
        for (std::size_t i = 0; i < n / 2; ++i) {
            const std::size_t j = n - 1 - i;
            for (int c = 0; c < kRowColumnCount; ++c)
                std::swap(texts[i * kRowColumnCount + static_cast<std::size_t>(c)],
                          texts[j * kRowColumnCount + static_cast<std::size_t>(c)]);
            std::swap(states[i], states[j]);
            std::swap(kinds[i], kinds[j]);
            std::swap(numbers[i], numbers[j]);
        }
    }
    // Adds one to every state and reports each row across all its columns, one signal per row,
    // 100,002 in all.
    void CheckAll()
    {
        for (std::size_t r = 0; r < states.size(); ++r) {
            states[r] = states[r] + 1;
            const int row = static_cast<int>(r);
            emit dataChanged(index(row, 0), index(row, kRowColumnCount - 1));
        }
    }

    std::vector<QString> texts;
    std::vector<int> states, kinds, numbers;
};

// The reference Qt's documentation advises for large models: only the rows' order and states
// are kept, and a text is built when the view asks for it, which it does for the rows it
// shows.
class LazyModel : public QAbstractTableModel {
public:
    // rows holds pointers to the document's records, so the document has to outlive the model and
    // keep those records.
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return kRowColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const CRowRecord& row = *rows[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                // The text is made on every call; nothing is cached.
                return QString::fromStdString(RowColumnText(row, index.column(), 0));
            case Qt::DecorationRole:
                return index.column() == 0 ? QVariant::fromValue(RowKindIcon(row.m_nKind))
                                           : QVariant();
            case StateImageRole:
                return index.column() == 0 ? states[static_cast<std::size_t>(index.row())] : 0;
            default:
                return {};
        }
    }
    void Build(const CZorvelDoc& doc)
    {
        beginResetModel();
        rows.clear();
        states.clear();
        for (const auto& row : doc.m_rowList) {
            rows.push_back(row.get());
            states.push_back(StateImageOf(row->m_nKind, kStatePlain));
        }
        endResetModel();
    }
    // Rows [0, n) by number, the last two (the special rows) left in place.
    void SortByNumber()
    {
        // The same sort as BareModel's, but it compares numbers through the pointers and permutes
        // only two vectors.
        const std::size_t n = rows.size() - 2;
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return rows[a]->m_nNumber < rows[b]->m_nNumber;
        });
        beginResetModel();
        std::vector<const CRowRecord*> sortedRows;
        std::vector<int> sortedStates;
        sortedRows.reserve(rows.size());
        sortedStates.reserve(rows.size());
        for (std::size_t i : order) {
            sortedRows.push_back(rows[i]);
            sortedStates.push_back(states[i]);
        }
        for (std::size_t i = n; i < rows.size(); ++i) {
            sortedRows.push_back(rows[i]);
            sortedStates.push_back(states[i]);
        }
        rows.swap(sortedRows);
        states.swap(sortedStates);
        endResetModel();
    }
    void Reverse()
    {
        // Stops two short of the end, so the special rows stay last.
        std::reverse(rows.begin(), rows.end() - 2);
        std::reverse(states.begin(), states.end() - 2);
    }
    void CheckAll()
    {
        for (std::size_t r = 0; r < states.size(); ++r) {
            states[r] = states[r] + 1;
            const int row = static_cast<int>(r);
            emit dataChanged(index(row, 0), index(row, kRowColumnCount - 1));
        }
    }

    std::vector<const CRowRecord*> rows;
    std::vector<int> states;
};

// All three lists get the same size, state images, first-column format, and the format and width
// of each column, so each paints the same area.
void SetUpView(CListViewEx& view)
{
    view.resize(900, 700);
    view.SetStateImages(RowStateImages());
    view.SetFirstColumnFormat(1);
    for (int c = 0; c < kRowColumnCount; ++c) {
        view.SetColumnFormat(c, GetRowColumn(c).format);
        view.setColumnWidth(c, GetRowColumn(c).width);
    }
}

// The visible rows painted as the window would paint them.
void Paint(QAbstractItemView& view)
{
    // Renders only the viewport into an image of its size, so only the visible rows are drawn;
    // DoNotOptimize keeps the result.
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
}

// The shared rows are filled once, on the first call to SharedRows.
struct Rows {
    Rows() { FillRows(doc); }
    CZorvelDoc doc;
};

Rows& SharedRows()
{
    static Rows rows;
    return rows;
}

// Numbers 0 to 99,999 in ascending order come out descending, so each sort that follows has real
// work to do.
void ReverseRows(CZorvelDoc& doc)
{
    std::reverse(doc.m_rowList.begin(), doc.m_rowList.end() - 2);
}

void SortRows(CZorvelDoc& doc)
{
    std::stable_sort(doc.m_rowList.begin(), doc.m_rowList.end() - 2,
                     [](const auto& a, const auto& b) { return a->m_nNumber < b->m_nNumber; });
}

// ----- building the list and the first paint

void BM_BuildAndPaint_RowList(benchmark::State& state)
{
    // Each iteration times building a list over the shared document and its first paint; the view
    // is destroyed at the end of the iteration.
    CZorvelDoc& doc = SharedRows().doc;
    for (auto _ : state) {
        CZorvelView view(doc);
        SetUpView(view);
        Paint(view);
    }
    // Memory the list keeps per row, and the rows' own.
    const std::size_t before = HeapInUse();
    auto view = std::make_unique<CZorvelView>(doc);
    const std::size_t after = HeapInUse();
    // Divided by every row in the list, the two special rows included.
    state.counters["list_bytes_per_row"] =
        static_cast<double>(after - before) / static_cast<double>(doc.m_rowList.size());
    // The view is freed first, so its memory does not count toward the rows' figure below.
    view.reset();
    const std::size_t heapBefore = HeapInUse();
    {
        // The reading is taken while other still holds its rows; they are freed when the block
        // ends.
        CZorvelDoc other;
        FillRows(other);
        state.counters["row_bytes_per_row"] =
            static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(kRows);
    }
}
BENCHMARK(BM_BuildAndPaint_RowList)->Unit(benchmark::kMillisecond);

template <class Model>
void BuildAndPaintModel(benchmark::State& state)
{
    CZorvelDoc& doc = SharedRows().doc;
    for (auto _ : state) {
        // The view is declared after the model, so it is destroyed first and never outlives the
        // model it points to.
        Model model;
        model.Build(doc);
        CListViewEx view;
        view.setModel(&model);
        SetUpView(view);
        Paint(view);
    }
    const std::size_t before = HeapInUse();
    // This model is kept alive while the heap is read, and freed when the function returns.
    auto model = std::make_unique<Model>();
    model->Build(doc);
    state.counters["list_bytes_per_row"] =
        static_cast<double>(HeapInUse() - before) / static_cast<double>(doc.m_rowList.size());
}
void BM_BuildAndPaint_Bare(benchmark::State& state)
{
    BuildAndPaintModel<BareModel>(state);
}
void BM_BuildAndPaint_Lazy(benchmark::State& state)
{
    BuildAndPaintModel<LazyModel>(state);
}
BENCHMARK(BM_BuildAndPaint_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPaint_Lazy)->Unit(benchmark::kMillisecond);

// ----- sorting by number and repainting

void BM_SortByNumber_RowList(benchmark::State& state)
{
    CZorvelDoc& doc = SharedRows().doc;
    // The view is built once; each iteration pauses timing to reverse the rows, then times the
    // sort, the rebuild and the paint.
    CZorvelView view(doc);
    SetUpView(view);
    for (auto _ : state) {
        state.PauseTiming();
        ReverseRows(doc);
        state.ResumeTiming();
        SortRows(doc);
        // The document's rows were reordered underneath the list, so its items are rebuilt from
        // them before painting.
        view.Logic().RebuildRowItems();
        Paint(view);
    }
}
BENCHMARK(BM_SortByNumber_RowList)->Unit(benchmark::kMillisecond);

template <class Model>
void SortByNumberModel(benchmark::State& state)
{
    // Model and view are built once, outside the timing, as in BM_SortByNumber_RowList.
    Model model;
    model.Build(SharedRows().doc);
    CListViewEx view;
    view.setModel(&model);
    SetUpView(view);
    for (auto _ : state) {
        state.PauseTiming();
        model.Reverse();
        state.ResumeTiming();
        model.SortByNumber();
        Paint(view);
    }
}
void BM_SortByNumber_Bare(benchmark::State& state)
{
    SortByNumberModel<BareModel>(state);
}
void BM_SortByNumber_Lazy(benchmark::State& state)
{
    SortByNumberModel<LazyModel>(state);
}
BENCHMARK(BM_SortByNumber_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNumber_Lazy)->Unit(benchmark::kMillisecond);

// ----- a state change of every row

void BM_CheckEveryRow_RowList(benchmark::State& state)
{
    CZorvelDoc& doc = SharedRows().doc;
    CZorvelView view(doc);
    SetUpView(view);
    CRowListLogic& logic = view.Logic();
    for (auto _ : state) {
        // Toggles every item through the list's own logic; applying this twice returns each row to
        // its earlier check state.
        for (int item = 0; item < logic.ItemCount(); ++item)
            logic.ToggleRowCheck(item);
        // Posted events are delivered before the paint, so any update the view queued during the
        // toggles is counted in the time.
        QCoreApplication::sendPostedEvents();
        Paint(view);
    }
}
BENCHMARK(BM_CheckEveryRow_RowList)->Unit(benchmark::kMillisecond);

template <class Model>
void CheckEveryRowModel(benchmark::State& state)
{
    Model model;
    model.Build(SharedRows().doc);
    CListViewEx view;
    view.setModel(&model);
    SetUpView(view);
    for (auto _ : state) {
        // The state changes through the model's signals, followed by the same event delivery and
        // paint as the row list.
        model.CheckAll();
        QCoreApplication::sendPostedEvents();
        Paint(view);
    }
}
void BM_CheckEveryRow_Bare(benchmark::State& state)
{
    CheckEveryRowModel<BareModel>(state);
}
void BM_CheckEveryRow_Lazy(benchmark::State& state)
{
    CheckEveryRowModel<LazyModel>(state);
}
BENCHMARK(BM_CheckEveryRow_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckEveryRow_Lazy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen only when no platform is set, so the caller can choose another one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments the library does not recognise end the run with exit code 1 before any benchmark
    // starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
