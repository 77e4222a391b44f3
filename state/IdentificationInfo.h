#pragma once

// Pure pieces of the identification page: the flow-set revision word and the firmware line that
// joins the revisions. The firmware revision of a "udw.get_fw_rev;" reply is the reply's
// CommandFrame::replyValue (link/), cut by the caller.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace identification {

// The answer of the flow-set revision operation: two ASCII letters in the top 16 bits, then the
// major and the minor number.
struct FlowRevision {
    QString letters; // "BT", "LP", "RC", "MR" or "UNKNOWN"
    int major = 0;
    int minor = 0;
    // MR flow sets up to 1.0 pack the margin word in the older layout.
    bool oldMargin = false;
    QString text() const; // e.g. "MR1.2"
};
FlowRevision splitFlowRevision(qint32 word);

// The text of the firmware label: the revision, " (" flow ")" when the flow set is known,
// " [ svn: " n " ] " when there is a source revision (not -1), then " SF-SKU" (1) or " L-SKU" (0)
// for the rear sheet feeder variant; "?" when all that is empty.
QString firmwareLine(const QString& firmwareVersion, const std::optional<QString>& flowVersion,
                     int svnRevision, int rearSheetFeederSku);

} // namespace identification
