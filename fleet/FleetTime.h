#pragma once

// Wall-clock time of the fleet (first and last seen, episodes, alerts), behind a seam: the
// system's UTC time in the program, a calendar that follows the fake Clock in tests, so that a
// year of history or a night of silence passes in microseconds.

#include "platform/Clock.h"

#include <QDateTime>

namespace fleet {

class Calendar {
public:
    virtual ~Calendar() = default;
    virtual QDateTime nowUtc() = 0;
};

class SystemCalendar final : public Calendar {
public:
    QDateTime nowUtc() override { return QDateTime::currentDateTimeUtc(); }
};

// `start` plus the ticks that passed on `clock` since construction (wrapping counted).
class ClockCalendar final : public Calendar {
public:
    ClockCalendar(Clock& clock, QDateTime start)
        : clock_(clock), start_(start.toUTC()), last_(clock.tickCount()) {}
    QDateTime nowUtc() override {
        const quint32 tick = clock_.tickCount();
        elapsed_ += quint32(tick - last_);
        last_ = tick;
        return start_.addMSecs(elapsed_);
    }

private:
    Clock& clock_;
    QDateTime start_;
    quint32 last_;
    qint64 elapsed_ = 0;
};

} // namespace fleet
