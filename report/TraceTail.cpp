/*
 * Turns each event into a line as it arrives and drops from the front over the limit, so readers
 * get oldest first.
 */
#include "report/TraceTail.h"

#include "link/TrafficTrace.h"

namespace report {

void TraceTail::observe(const traffic::Event& event) {
    lines_.push_back(traffic::traceLine(event));
    while (int(lines_.size()) > maxLines_)
        lines_.pop_front();
}

QStringList TraceTail::lines() const {
    QStringList out;
    for (const QByteArray& line : lines_)
        out << QString::fromLatin1(line);
    return out;
}

} // namespace report
