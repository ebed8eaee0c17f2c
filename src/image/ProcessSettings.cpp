/*
 * Defines the global processing settings and formats the processing pane's texts. The upper limit
 * of the output base is read from the original-intensity switch each time it is asked for: 65535
 * or 255.
 */
#include "image/ProcessSettings.h"

#include "image/RGBquad.h"
#include "platform/Numbers.h"

CProcessSettings theProcessSettings;

int SubtractBaseMaximum()
{
    return theDisplaySettings.useOriginalIntensity ? 65535 : 255;
}

std::string SubtractBaseRangeMessage()
{
    return platform::Format("Key-in a valid value: 0 ... %d!\n", SubtractBaseMaximum());
}

std::string SubtractBaseText(int base)
{
    return platform::Format("%d", base);
}

std::string MarkThresholdText(double threshold)
{
    return platform::FormatField(threshold);
}
