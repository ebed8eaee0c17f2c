#pragma once
// An image whose sample reads and writes go to its 16-bit plane, so that measurements on a 12-
// or 16-bit image see the full samples. Without a plane it reads and writes the 8-bit pixels.

#include "image/Dib.h"

class CDib16bit : public CDib {
public:
    using CDib::CDib;
    ~CDib16bit() override;

    double GetValueChecked(int row, int column, int& outside) const override;
    double GetValue(int row, int column) const override;
    // Stores the low 16 bits of the value truncated toward zero; returns the truncated value.
    int SetValue(int row, int column, double value) override;
};
