#pragma once

// The arithmetic and texts of the service routines that do not need a printer: reading the
// printer's short numeric replies, the cleaning intensities, the alignment verdict.

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace service {

// The routines, by the number each service button passes.
enum Type {
    Alignment1 = 1,
    Alignment2 = 2,
    AutoCleaning = 3,
    NozzlePattern = 4,
    NetworkConfig = 5,
    StrongCleaning = 6,
    PageCount = 7,
    SpitOnPaper = 8,
};
bool isKnownType(int type);
// The string-table key of the button that starts a routine: its caption names the routine.
const char* captionKey(int type);

// The number of a "ds2.get" or "ds2.get_sim_array" reply: its CommandFrame::replyValue as a
// decimal integer with an optional leading sign. A reply that holds no such number counts as no
// reply at all.
std::optional<qint32> replyNumber(const QString& reply);

// One cleaning intensity from its query reply: the low 12 bits of the number, 0 without one.
int intensityFromReply(const QString& reply);

// The two service-intensity words of the cleaning flow, from the four intensities I0 to I3:
// A = I3 in bits 12 to 23 and I0 in bits 0 to 11, B = I1 above I2.
struct IntensityWords {
    qint32 a = 0;
    qint32 b = 0;
    bool operator==(const IntensityWords&) const = default;
};
IntensityWords intensityWords(const std::array<int, 4>& intensities);
// Strong cleaning drives all four at this intensity.
inline constexpr int StrongIntensity = 101;

// The alignment's two results: the first must be exactly 1, the second at most 3.
bool alignmentSucceeded(qint32 result1, qint32 result2);
// What the failure message adds after its text, naming each result that failed and its value,
// e.g. "APA (Fail) = 2:Vizizu (Fail) = 9"; empty on success.
QString alignmentFailureDetail(qint32 result1, qint32 result2);

// The alignment's start prompt: the calibration notice alone when paper is in the front tray,
// otherwise followed by the margins notice and the paper instructions.
QString alignmentStartPrompt(const QString& calibrationText, const QString& checkMarginsText,
                             const QString& insertMediaText, bool mediaInFrontTray);

// "m:ss" for the progress window, from milliseconds.
QString elapsedText(quint32 milliseconds);

} // namespace service
