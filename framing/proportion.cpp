/*
 * Weighs the height span against the longer ground side: for a side of 10, spans above 50 or below
 * 0.5 fail.
 */
#include "framing/proportion.h"

#include <algorithm>
#include <cmath>

bool OutOfProportion(const TPassRecord& record)
{
    const double span = record.ZMax - record.ZMin;
    const double side = std::max(record.XMax - record.XMin, record.YMax - record.YMin);
    if (!(span > 0) || !(side > 0) || !std::isfinite(span) || !std::isfinite(side)) return false;
    return span > ProportionLimit * side || span * SheetLimit < side;
}
