// Placeholders until the pixel operations land; every one refuses.
#include "image/Dib.h"
// Each CDib pixel operation here ignores its arguments. Every int-returning one returns 0, the
// value BeginAccumulate uses for failure, and every void one returns at once, leaving pixels and
// state as they were.
int CDib::FillGreenBlue(int green, int blue) { return 0; }
int CDib::FillRedBlue(int red, int blue) { return 0; }
int CDib::FillRedGreen(int red, int green) { return 0; }
int CDib::FillRed(int red) { return 0; }
int CDib::FillGreen(int green) { return 0; }
int CDib::FillBlue(int blue) { return 0; }
// No paste reads source or the row and column offsets, so a null source or out-of-range position
// passes without error and the destination pixels stay unchanged.
int CDib::PasteGrey(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::PasteGreyRotated(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::PasteRgb(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::PasteRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::PasteGreyToRgb(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::PasteGreyToRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row, int column) { return 0; }
int CDib::MagnifyRegion(const CDib* source, int firstColumn, int firstRow, int endColumn, int endRow, int zoom) { return 0; }
// Both threshold markers leave every pixel as it was, whatever threshold, threshold16 or
// colorIndex holds.
void CDib::MarkBelowThreshold(int threshold, int threshold16, int colorIndex) {  }
void CDib::MarkAboveThreshold(int threshold, int threshold16, int colorIndex) {  }
void CDib::OverlayFrom(const CDib* source) {  }
// Field edits with any firstRow, negative ones included, return without touching a row.
void CDib::AddToField(int firstRow, int value) {  }
void CDib::InterpolateField(int firstRow) {  }
int CDib::ConvertToGrey(const CDib* source) { return 0; }
int CDib::Resize720To640Grey(const CDib* source) { return 0; }
int CDib::Resize720To640Rgb(const CDib* source) { return 0; }
int CDib::Resize512To640Grey(const CDib* source) { return 0; }
int CDib::Resize512To640Rgb(const CDib* source) { return 0; }
int CDib::Resize1440To1920Grey(const CDib* source) { return 0; }
int CDib::Resize1440To1920Rgb(const CDib* source) { return 0; }
int CDib::Resize720To512Grey(const CDib* source) { return 0; }
int CDib::Resize720To512Rgb(const CDib* source) { return 0; }
int CDib::Resize352To320Grey(const CDib* source) { return 0; }
int CDib::Resize352To320Rgb(const CDib* source) { return 0; }
// ResizeByChoice returns 0 for every choice and colour flag without calling any of the fixed-size
// resizers above.
int CDib::ResizeByChoice(int choice, const CDib* source, bool colour) { return 0; }
void CDib::MaxMerge(const CDib* source) {  }
void CDib::MinMerge(const CDib* source) {  }
void CDib::MaxMergeChannel(const CDib* source, int channel) {  }
int CDib::FillColor(COLORREF color) { return 0; }
// The values arrays are never read, so a null pointer or a short array has no effect here.
int CDib::SetGreyFromDoubles(const double* values) { return 0; }
int CDib::SetRgbFromDoubles(const double* values) { return 0; }
int CDib::SetGreyMeanRows(const double* values) { return 0; }
int CDib::SetRgbMeanRows(const double* values) { return 0; }
int CDib::CreateRgbFromGrey(const CDib* source) { return 0; }
int CDib::CopyGreyMapped(const CDib* source, int map) { return 0; }
// CopyFrom and CopyPixelsFrom return 0 and leave this image as it was, so a caller that copies and
// then reads this image still sees its old pixels.
int CDib::CopyFrom(const CDib* source) { return 0; }
int CDib::CopyPixelsFrom(const CDib* source) { return 0; }
// Render16To8 returns 0 without reading any samples.
int CDib::Render16To8() { return 0; }
