/*
 * Reads and writes samples in the 16-bit plane when the image has one, else through the CDib 8-bit
 * paths; only the checked read tests bounds, and the other two need a pixel inside the image.
 */
#include "image/Dib16bit.h"

CDib16bit::~CDib16bit() = default;

double CDib16bit::GetValueChecked(int row, int column, int& outside) const
{
    if (!GetSamples16())
        return CDib::GetValueChecked(row, column, outside);
    if (!Contains(row, column)) {
        // outside is only ever set here, never cleared by a read inside the image.
        outside = 1;
        return 0;
    }
    return Row16(row)[column];
}

double CDib16bit::GetValue(int row, int column) const
{
    if (!GetSamples16())
        return CDib::GetValue(row, column);
    return Row16(row)[column];
}

int CDib16bit::SetValue(int row, int column, double value)
{
    if (!GetSamples16())
        return CDib::SetValue(row, column, value);
    const int v = TruncateValue(value);
    Row16(row)[column] = static_cast<std::uint16_t>(v);
    return v;
}
