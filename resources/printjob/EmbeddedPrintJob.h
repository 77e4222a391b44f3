#pragma once

#include <QByteArray>

namespace printjob {

// The only embedded job: colour bars across an A4 sheet, framed for the printer.
inline constexpr int ColourBarsResourceId = 105;

// The bytes of embedded job `resourceId`, without a copy (they live in the program's read-only
// data); empty for any other number.
QByteArray embeddedJob(int resourceId);

} // namespace printjob
