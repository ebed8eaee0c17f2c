#pragma once
// Printing of the main window's views: a view that can be printed lays its pages out for the
// printer's page and paints them one by one; CViewPrinting holds the program's printer (its
// settings last for the run) and carries out print, print preview and page setup on Qt's
// print support.

#include <QSize>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

class CPrintable {
public:
    virtual ~CPrintable() = default;
    // Lays the pages out for a printable area of `area` device pixels at `dpi` dots per inch;
    // returns the page count.
    virtual int PreparePrintPages(const QSize& area, int dpi) = 0;
    // Paints page `page` (from 0) of the last layout; the painter's origin is the printable
    // area's top left, in device pixels.
    virtual void PaintPrintPage(QPainter& painter, int page) = 0;
};

// Prints the view's pages on the printer, only those of the printer's page range when it has
// one. False when the printer could not start (nothing was printed).
bool PrintPages(CPrintable& view, QPrinter& printer);

class CViewPrinting {
public:
    explicit CViewPrinting(QWidget* dialogParent);
    ~CViewPrinting();

    QPrinter& Printer() { return *m_printer; }

    // With the print dialog first (command 57607), or straight to the printer (57608).
    void Print(CPrintable& view, bool withDialog);
    // The preview dialog over the view's pages (57609); it can print from there.
    void Preview(CPrintable& view);
    // The paper, orientation and margins of the printer (57606).
    void PageSetup();

private:
    QWidget* m_parent;
    std::unique_ptr<QPrinter> m_printer;
};
