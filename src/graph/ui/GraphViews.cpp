#include "graph/ui/GraphViews.h"

#include "browser/ui/FileDialogEx.h"
#include "graph/ui/FftDialogs.h"
#include "image/Dib.h"
#include "imageview/ui/DibImage.h"
#include "platform/Ui.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScrollBar>

CGraphPaneView::CGraphPaneView(std::unique_ptr<CGraphPaneLogic> logic, QWidget* parent)
    : CZoomView(*logic, parent), m_pane(std::move(logic))
{
    m_pane->SetHost(this);
}

CGraphPaneView::~CGraphPaneView()
{
    m_pane->SetHost(nullptr);
}

void CGraphPaneView::Activate()
{
    setFocus(Qt::OtherFocusReason);
}

void CGraphPaneView::ShowZoomPosition(int index)
{
    emit zoomChanged(index);
}

void CGraphPaneView::scrollContentsBy(int dx, int dy)
{
    CZoomView::scrollContentsBy(dx, dy);
    m_pane->OnScrolled(ScrollPosition());
}

// ----- the image pane --------------------------------------------------------------------------

CDibView::CDibView(CZorvelDoc& doc, QWidget* parent)
    : CGraphPaneView(std::make_unique<CDibViewLogic>(doc, QtGraphDialogs()), parent)
{
    setObjectName(QStringLiteral("DibView"));
}

CDibViewLogic& CDibView::Dib() const
{
    return static_cast<CDibViewLogic&>(Pane());
}

void CDibView::OnImageRead()
{
    CFileDialogEx dialog(1, QString(), QString(), CFileDialogEx::Mode::OpenExisting,
                         "Image Files(*.bmp;*.tif;*.tiff)|*.bmp;*.tif;*.tiff|All Files(*.*)|*.*||",
                         this, nullptr, QString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.PathName();
    const QString ext = QFileInfo(path).suffix().toLower();
    auto image = std::make_unique<CDib>();
    const std::filesystem::path file(path.toStdString());
    const int read = ext == QLatin1String("tif") || ext == QLatin1String("tiff")
                         ? image->ReadTiff(file)
                         : image->ReadBmpFile(file);
    if (!read || image->IsEmpty())
        return;  // the reader reported why
    Dib().TakeReadImage(std::move(image));
}

void CDibView::OnImageWrite()
{
    const CDib* shown = Dib().GetDisplayedImage();
    if (!Dib().ShowsImage() || !shown)
        return;
    CFileDialogEx dialog(
        0, QStringLiteral("bmp"), QStringLiteral("image.bmp"), CFileDialogEx::Mode::Save,
        "Bitmap Files(*.bmp)|*.bmp|TIFF Files(*.tif)|*.tif||", this, nullptr, QString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.PathName();
    const std::filesystem::path file(path.toStdString());
    if (QFileInfo(path).suffix().toLower().startsWith(QLatin1String("tif")))
        shown->WriteTiff(file, 0);
    else
        shown->SaveAsMappedBmp(file);
}

void CDibView::OnEditCopy()
{
    if (CDib* image = Dib().GetZoomImage(Dib().ZoomIndex()); image && image->GetBits())
        CopyToClipboard(*image);
}

// ----- the graph -------------------------------------------------------------------------------

CGraphView::CGraphView(CZorvelDoc& doc, QWidget* parent)
    : CGraphPaneView(std::make_unique<CGraphViewLogic>(doc), parent)
{
    setObjectName(QStringLiteral("GraphView"));
}

CGraphViewLogic& CGraphView::Graph() const
{
    return static_cast<CGraphViewLogic&>(Pane());
}
