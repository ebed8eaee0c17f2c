/*
 * Prints CPrintable views through Qt. PrintPages has the view lay out its pages for the printer's
 * printable area and resolution, narrows the printer's page range to that count, then paints each
 * chosen page on its own sheet. CViewPrinting owns one high-resolution QPrinter, so settings
 * chosen in its print, preview and page setup dialogs stay for later calls.
 */
#include "widgets/ui/ViewPrinting.h"

#include "platform/Ui.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

namespace {

constexpr const char* kPrintFailed = "印刷を開始できません。";

// The printable area in device pixels, known before the printer starts.
QSize PrintableArea(const QPrinter& printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

}  // namespace

bool PrintPages(CPrintable& view, QPrinter& printer)
{
    const int count = view.PreparePrintPages(PrintableArea(printer), printer.resolution());
    int first = 1;
    int last = count;
    // The range is clamped to the layout: with 5 pages, a range of 2 to 9 prints pages 2 to 5, and
    // a 'to' of 0 keeps 5 as the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        if (printer.toPage() > 0)
            last = std::min(last, printer.toPage());
    }
    // A range without pages prints nothing rather than an empty sheet.
    if (first > last)
        return true;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        painter.save();
        // The view gets 0-based page numbers; save and restore keep one page's painter state from
        // carrying into the next.
        view.PaintPrintPage(painter, page - 1);
        painter.restore();
    }
    return painter.end();
}

CViewPrinting::CViewPrinting(QWidget* dialogParent)
    : m_parent(dialogParent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

CViewPrinting::~CViewPrinting() = default;

void CViewPrinting::Print(CPrintable& view, bool withDialog)
{
    if (withDialog) {
        QPrintDialog dialog(m_printer.get(), m_parent);
        // This layout only sizes the dialog's range; PrintPages lays the pages out again
        // afterwards, for any paper chosen in the dialog.
        const int count =
            view.PreparePrintPages(PrintableArea(*m_printer), m_printer->resolution());
        dialog.setMinMax(1, std::max(count, 1));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, count > 1);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (!PrintPages(view, *m_printer))
        platform::MessageBox(kPrintFailed, platform::kAppCaption, platform::Icon::Warning);
}

void CViewPrinting::Preview(CPrintable& view)
{
    QPrintPreviewDialog dialog(m_printer.get(), m_parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&view](QPrinter* printer) { PrintPages(view, *printer); });
    dialog.exec();
}

void CViewPrinting::PageSetup()
{
    QPageSetupDialog dialog(m_printer.get(), m_parent);
    dialog.exec();
}
