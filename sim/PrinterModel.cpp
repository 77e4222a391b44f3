/*
 * Works out the printer's state from the clock on demand: no timer runs, and a page ends only when
 * some call notices that its time has passed. sync() does that catching up, and the actions and
 * reports call it before they change or read time-driven state. Work starts by setting activity_
 * and phaseEnd_; startNextPage() takes a sheet or leaves the work waiting until loadPaper()
 * continues it, and an open cover or a jam pushes phaseEnd_ back. The status strings are built
 * from this same state. Nothing here takes a lock, so callers on different threads must take
 * turns.
 */
#include "sim/PrinterModel.h"

#include <QStringList>

#include <algorithm>

namespace sim {

namespace {

// Clamps so that the result is exactly two digits and the fixed positions of the status value
// hold: 5 gives "05", 300 gives "FF".
QByteArray hex2(int value) {
    return QByteArray::number(std::clamp(value, 0, 255), 16).rightJustified(2, '0').toUpper();
}

QByteArray hex1(int value) {
    return QByteArray::number(value & 0xF, 16).toUpper();
}

// Dotted IPv4 text in normalized form, or empty when it is none.
QString normalizedIpv4(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    QStringList out;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return {};
        // QChar::isDigit() also accepts digits of other scripts, hence the second test for ASCII.
        for (QChar c : part)
            if (!c.isDigit() || c.unicode() > 127)
                return {};
        const int value = part.toInt();
        if (value > 255)
            return {};
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}

} // namespace

// Reading the clock here makes the model's time line start at 0, whatever the clock shows. The
// clock is kept by reference and must outlive the model.
PrinterModel::PrinterModel(Clock& clock) : clock_(clock), lastTick_(clock.tickCount()) {
    cartridges[0].type = 0x31;
    cartridges[1].type = 0x32;
    cartridges[2].type = 0x33;
    cartridges[3].type = 0x34;
    printheads[0].type = 0x11;
    printheads[1].type = 0x12;
}

qint64 PrinterModel::now() {
    const quint32 tick = clock_.tickCount();
    // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms. Calls must come less than one full wrap, about 49 days, apart.
    now_ += static_cast<quint32>(tick - lastTick_);
    lastTick_ = tick;
    return now_;
}

// ---------------------------------------------------------------- revisions

bool PrinterModel::setFlowRevision(const QString& text) {
    const QString t = text.trimmed();
    // The letters must be ASCII because flowRevisionWord() gives each one byte. Their case is
    // kept, and usesOlderMarginPacking() compares it exactly.
    if (t.size() < 5 || !t[0].isLetter() || !t[1].isLetter() || t[0].unicode() > 127 || t[1].unicode() > 127)
        return false;
    const QStringList numbers = t.mid(2).split(QLatin1Char('.'));
    if (numbers.size() != 2)
        return false;
    bool okMajor = false, okMinor = false;
    const int major = numbers[0].toInt(&okMajor);
    const int minor = numbers[1].toInt(&okMinor);
    // Each number gets one byte in the revision word. The fields are assigned only after this last
    // test, so a refused text changes nothing.
    if (!okMajor || !okMinor || major < 0 || major > 255 || minor < 0 || minor > 255)
        return false;
    flowLetters = t.left(2);
    flowMajor = major;
    flowMinor = minor;
    return true;
}

QString PrinterModel::flowRevisionText() const {
    return flowLetters + QString::number(flowMajor) + QLatin1Char('.') + QString::number(flowMinor);
}

// One byte each for the two letters, major and minor, highest first: "MR1.2" gives 0x4D520102.
qint32 PrinterModel::flowRevisionWord() const {
    const quint32 first = flowLetters.size() > 0 ? flowLetters[0].unicode() & 0xFF : 0;
    const quint32 second = flowLetters.size() > 1 ? flowLetters[1].unicode() & 0xFF : 0;
    const quint32 word =
        (first << 24) | (second << 16) | (quint32(flowMajor & 0xFF) << 8) | quint32(flowMinor & 0xFF);
    return static_cast<qint32>(word);
}

bool PrinterModel::usesOlderMarginPacking() const {
    // Major and minor are compared as one number: MR1.0 is 0x100 and older, MR1.1 is 0x101 and
    // not. Other letters never use the older packing.
    return flowLetters == QLatin1String("MR") && flowMajor * 256 + flowMinor < 0x101;
}

// ---------------------------------------------------------------- network

bool PrinterModel::applyPendingAddress() {
    if (!pendingAddress)
        return false;
    const QString address = normalizedIpv4(pendingAddress->first);
    const QString mask = normalizedIpv4(pendingAddress->second);
    // Cleared before the check, so an invalid pair is dropped rather than tried again at the next
    // reset. Address and mask are taken together or not at all.
    pendingAddress.reset();
    if (address.isEmpty() || mask.isEmpty())
        return false;
    ipAddress = address;
    subnetMask = mask;
    ++configChanges;
    return true;
}

// ---------------------------------------------------------------- stored values

qint32 PrinterModel::marginWord() const {
    // Each margin is stored as a magnitude with a sign bit above it, not in two's complement. In
    // the newer layout left -30 and top 20 give 0x81E | 0x14000 = 0x1481E; in the older one left
    // 30 and top -20 give 0x1E | 0x2800 | 0x20000 = 0x2281E.
    const int leftMagnitude = std::abs(leftMargin);
    const int topMagnitude = std::abs(topMargin);
    quint32 word = 0;
    if (usesOlderMarginPacking()) {
        word = quint32(leftMagnitude & 0xFF) | (leftMargin < 0 ? 0x100u : 0u) |
               (quint32(topMagnitude & 0xFF) << 9) | (topMargin < 0 ? 0x20000u : 0u);
    } else {
        word = quint32(leftMagnitude & 0x7FF) | (leftMargin < 0 ? 0x800u : 0u) |
               (quint32(topMagnitude & 0x7FF) << 12) | (topMargin < 0 ? 0x800000u : 0u);
    }
    return static_cast<qint32>(word);
}

bool PrinterModel::setMargins(int left, int top, int which) {
    // The largest magnitude that fits the 8 or 11 bits marginWord() has for it; a larger one would
    // lose its high bits there.
    const int reach = usesOlderMarginPacking() ? 255 : 2047;
    const bool setLeft = which & 1;
    const bool setTop = which & 2;
    // Both margins are tested before either is stored, so a refusal never leaves half a change.
    // Bit 0 of which selects the left margin, bit 1 the top; with neither the call returns false.
    if ((setLeft && std::abs(left) > reach) || (setTop && std::abs(top) > reach))
        return false;
    if (setLeft)
        leftMargin = left;
    if (setTop)
        topMargin = top;
    if (setLeft || setTop)
        ++configChanges;
    return setLeft || setTop;
}

// With the defaults, pps 3 and tolerance 10, this is 0x300 | 0x2800 = 0x2B00. setSetting() accepts
// a tolerance up to 50, so a stored 40 reads back as 31.
qint32 PrinterModel::settingsWord() const {
    quint32 word = (skewCheck ? 1u : 0u) | (autoPreload ? 2u : 0u) | (slowEdgeDetection ? 4u : 0u);
    word |= quint32(pps & 3) << 8;
    word |= quint32(std::clamp(skewTolerance, 0, 31)) << 10; // the read-back field is five bits wide
    return static_cast<qint32>(word);
}

bool PrinterModel::setSetting(int number, int value) {
    const bool flag = value == 0 || value == 1;
    switch (number) {
    case 1:
        if (value < 0 || value > 3)
            return false;
        pps = value;
        break;
    case 2:
        if (!flag)
            return false;
        skewCheck = value;
        break;
    case 3:
        if (value < 0 || value > 50)
            return false;
        skewTolerance = value;
        break;
    case 5:
        if (!flag)
            return false;
        autoPreload = value;
        // A sheet already in the tray is drawn in once the option comes on; a preload already
        // under way keeps its time.
        if (autoPreload && sheets_ > 0 && !preloaded_ && preloadAt_ < 0)
            preloadAt_ = now() + timings.preload;
        break;
    case 6:
        if (!flag)
            return false;
        slowEdgeDetection = value;
        break;
    default:
        return false;
    }
    // Reached only by accepted values, and counts a write even when the value is the one already
    // stored.
    ++configChanges;
    return true;
}

// ---------------------------------------------------------------- time line

bool PrinterModel::paused() const {
    return coverOpen_ || jammed_;
}

// Compares the cover and jam flags with pausedNow_ and acts only on a change, in both directions,
// which is why resume() just calls it. With the cover open and a jam, clearing one keeps the
// pause. It uses now_ as it stands, so callers sync() first.
void PrinterModel::pause() {
    if (paused() && !pausedNow_) {
        pausedNow_ = true;
        pausedSince_ = now_;
    } else if (!paused() && pausedNow_) {
        pausedNow_ = false;
        // Moves the end by the length of the pause: a page due at 15000, paused from 4000 to
        // 10000, ends at 21000. Work waiting for media or data has no page running, so there is no
        // end to move.
        if (busy() && !waitingForMedia_ && !receivingData_)
            phaseEnd_ += now_ - pausedSince_;
    }
}

void PrinterModel::resume() {
    pause();
}

int PrinterModel::pageDuration() const {
    switch (activity_) {
    case Activity::Report:
        return timings.reportPage;
    case Activity::Alignment1:
    case Activity::Alignment2:
        return timings.alignmentPage;
    default:
        return timings.jobPage;
    }
}

void PrinterModel::consumeSheet() {
    sheets_ = std::max(0, sheets_ - 1);
    preloaded_ = false;
    preloadAt_ = (autoPreload && sheets_ > 0) ? now_ + timings.preload : -1;
}

void PrinterModel::startNextPage() {
    // Paper that is not gripped counts as no paper. The work stays active in this state until
    // loadPaper() calls here again.
    if (sheets_ == 0 || noGrip_) {
        waitingForMedia_ = true;
        return;
    }
    waitingForMedia_ = false;
    waitingForRemoval_ = false;
    consumeSheet(); // the caller sets when the page ends
}

void PrinterModel::finishActivity() {
    // A cancelled alignment does not come through here as an alignment, since pressCancel() has
    // changed the activity by then; its margins stay as they were.
    if (activity_ == Activity::Alignment1 || activity_ == Activity::Alignment2) {
        if (activity_ == Activity::Alignment1)
            alignment1Result = nextAlignment1Result;
        else
            alignment2Result = nextAlignment2Result;
        // The alignment puts the margins back to the factory values.
        leftMargin = 0;
        topMargin = 0;
        ++configChanges;
    }
    activity_ = Activity::None;
    waitingForMedia_ = false;
    receivingData_ = false;
    pagesLeft_ = 0;
}

void PrinterModel::sync() {
    now();
    // -1 means no preload is due. The tray is checked again because cancelling a jam empties it
    // without touching preloadAt_.
    if (preloadAt_ >= 0 && now_ >= preloadAt_) {
        preloadAt_ = -1;
        if (sheets_ > 0)
            preloaded_ = true;
    }
    if (!poweredOn_)
        return;
    if (receivingData_ && !pausedNow_ && now_ - lastJobData_ >= timings.jobDataTimeout) {
        // The host stopped in the middle of a job: print what came, as a printer's I/O timeout does.
        receivingData_ = false;
        pagesLeft_ = 1;
        const qint64 saved = now_;
        // The page is started at the moment the timeout ran out, not when somebody asked. With the
        // last data at 1000 and the default times it runs from 31000 to 51000, and a call at 60000
        // finds it finished in the loop below.
        now_ = lastJobData_ + timings.jobDataTimeout;
        startNextPage();
        phaseEnd_ = now_ + pageDuration();
        now_ = saved;
    }
    // Goes round once per page that has ended: an alignment begun at 0 with two sheets and looked
    // at at 70000 ends its pages at 30000 and 60000, both counted.
    while (busy() && !pausedNow_ && !waitingForMedia_ && !receivingData_ && now_ >= phaseEnd_) {
        const qint64 ended = phaseEnd_;
        // These two use no paper, so they end without touching the page counters or the removal
        // flag.
        if (activity_ == Activity::Canceling || activity_ == Activity::Cleaning) {
            finishActivity();
            break;
        }
        ++pageCount;
        ++pagesPrinted_;
        waitingForRemoval_ = true;
        if (--pagesLeft_ <= 0) {
            finishActivity();
            break;
        }
        // The next page starts where the last one ended, so long jumps of time stay exact.
        const qint64 saved = now_;
        // startNextPage() times the following preload from now_, so now_ has to stand at the page
        // change while it runs.
        now_ = ended;
        startNextPage();
        if (!waitingForMedia_)
            phaseEnd_ = ended + pageDuration();
        now_ = saved;
    }
}

Activity PrinterModel::activity() {
    sync();
    return activity_;
}

// ---------------------------------------------------------------- work

bool PrinterModel::startReport() {
    // Catches up first, so work whose time has already run out no longer counts as busy.
    sync();
    if (!poweredOn_ || busy())
        return false;
    activity_ = Activity::Report;
    pagesLeft_ = 1;
    startNextPage();
    // With an empty tray this time has no effect: sync() skips waiting work, and loadPaper() sets
    // a new end. The start still counts as accepted.
    phaseEnd_ = now_ + pageDuration();
    return true;
}

bool PrinterModel::startAlignment(int which) {
    sync();
    if (!poweredOn_ || busy())
        return false;
    // Any number other than 2 runs the first alignment.
    activity_ = which == 2 ? Activity::Alignment2 : Activity::Alignment1;
    pagesLeft_ = 2; // pattern page and check page: a single sheet in the tray asks for a second
    startNextPage();
    phaseEnd_ = now_ + pageDuration();
    return true;
}

bool PrinterModel::startCleaning(int i0, int i1, int i2, int i3) {
    sync();
    if (!poweredOn_ || busy())
        return false;
    lastCleaningIntensities = {i0, i1, i2, i3};
    activity_ = Activity::Cleaning;
    // The strongest of the four decides for all: 5, 6, 100, 8 takes the strong cleaning's time.
    const int strongest = std::max({i0, i1, i2, i3});
    phaseEnd_ = now_ + (strongest >= 100 ? timings.strongCleaning : timings.autoCleaning);
    return true;
}

bool PrinterModel::beginPrintJob() {
    sync();
    if (!poweredOn_ || busy())
        return false;
    activity_ = Activity::PrintJob;
    receivingData_ = true;
    // The data timeout counts from here, so a job that sends nothing more still ends.
    lastJobData_ = now_;
    pagesLeft_ = 0;
    return true;
}

void PrinterModel::noteJobData() {
    // Calls now() and not sync(), so bytes that arrive after a long gap renew the job instead of
    // first timing it out.
    if (receivingData_)
        lastJobData_ = now();
}

void PrinterModel::endPrintJobData(int pages) {
    sync();
    // The sync() above may just have timed the job out, or it was cancelled earlier; its late end
    // must not start pages a second time.
    if (activity_ != Activity::PrintJob || !receivingData_)
        return;
    receivingData_ = false;
    pagesLeft_ = std::max(1, pages);
    startNextPage();
    phaseEnd_ = now_ + pageDuration();
}

// ---------------------------------------------------------------- front panel

void PrinterModel::loadPaper(int sheets) {
    sync();
    // A negative count adds nothing, but any call clears the grip fault.
    sheets_ += std::max(0, sheets);
    noGrip_ = false;
    if (autoPreload && !preloaded_ && sheets_ > 0 && preloadAt_ < 0)
        preloadAt_ = now_ + timings.preload;
    // The waiting page gets its full duration from now, since none of it has been printed.
    if (busy() && waitingForMedia_ && sheets_ > 0) {
        startNextPage();
        if (!waitingForMedia_)
            phaseEnd_ = now_ + pageDuration();
    }
}

void PrinterModel::removePaper() {
    sync();
    // A page under way took its sheet when it began, so it still finishes; runOutOfMedia() is the
    // call that interrupts it.
    sheets_ = 0;
    preloaded_ = false;
    preloadAt_ = -1;
    noGrip_ = false;
}

void PrinterModel::runOutOfMedia() {
    sync();
    sheets_ = 0;
    preloaded_ = false;
    preloadAt_ = -1;
    // Only these states have a page in progress. A job still receiving data meets the empty tray
    // when its data ends.
    const bool printingPages = activity_ == Activity::Report || activity_ == Activity::Alignment1 ||
                               activity_ == Activity::Alignment2 ||
                               (activity_ == Activity::PrintJob && !receivingData_);
    if (printingPages)
        waitingForMedia_ = true; // the page under way is lost and printed again
}

void PrinterModel::setNoGrip(bool on) {
    sync();
    // Turning the fault off does not restart a waiting page; loadPaper() does that.
    noGrip_ = on;
    const bool printingPages = activity_ == Activity::Report || activity_ == Activity::Alignment1 ||
                               activity_ == Activity::Alignment2 ||
                               (activity_ == Activity::PrintJob && !receivingData_);
    if (on && printingPages) {
        ++sheets_; // the sheet that was not gripped is still there
        waitingForMedia_ = true;
    }
}

void PrinterModel::setSkewError(bool on) {
    sync();
    skewError_ = on;
}

void PrinterModel::takePrintout() {
    sync();
    waitingForRemoval_ = false;
}

void PrinterModel::pressCancel() {
    sync();
    if (!poweredOn_)
        return;
    // Done before the test for running work, so the button clears a jam even when the printer is
    // idle.
    if (jammed_) {
        jammed_ = false;
        sheets_ = 0; // the jammed sheet is taken out with the job
        resume();
    }
    // Cleaning cannot be cancelled, and a second press does not lengthen a cancel already running.
    if (activity_ == Activity::None || activity_ == Activity::Canceling || activity_ == Activity::Cleaning)
        return;
    // A cancelled alignment must not look like a success: 0 is not the first one's 1, and 9 is
    // above the second one's limit of 3.
    if (activity_ == Activity::Alignment1)
        alignment1Result = 0;
    if (activity_ == Activity::Alignment2)
        alignment2Result = 9;
    activity_ = Activity::Canceling;
    waitingForMedia_ = false;
    receivingData_ = false;
    pagesLeft_ = 0;
    phaseEnd_ = now_ + timings.canceling;
    // The cancel starts inside a pause, so only the pause from here on may delay it. Cancelled at
    // 5000 with the cover open and closed at 9000, it ends at 12000, its full 3000 after closing.
    if (pausedNow_)
        pausedSince_ = now_;
}

void PrinterModel::openCover() {
    // Pages that ended before the cover opened are settled first; otherwise the pause would hold
    // them back.
    sync();
    coverOpen_ = true;
    pause();
}

void PrinterModel::closeCover() {
    sync();
    coverOpen_ = false;
    resume();
}

void PrinterModel::jam() {
    sync();
    jammed_ = true;
    pause();
}

void PrinterModel::clearJam() {
    sync();
    // The job goes on and the tray keeps its sheets, unlike a jam cleared with pressCancel().
    jammed_ = false;
    resume();
}

void PrinterModel::powerOff() {
    sync();
    poweredOn_ = false;
    // Work is dropped without finishActivity(), so an interrupted alignment writes no result and
    // leaves the margins alone. Paper, counters and settings survive.
    activity_ = Activity::None;
    waitingForMedia_ = false;
    receivingData_ = false;
    pagesLeft_ = 0;
    pausedNow_ = false;
    coverOpen_ = false;
    jammed_ = false;
}

void PrinterModel::powerOn() {
    sync();
    // Switching on a running printer must not send it back to initializing.
    if (poweredOn_)
        return;
    poweredOn_ = true;
    initializingUntil_ = now_ + timings.initializing;
}

// ---------------------------------------------------------------- reports

bool PrinterModel::waitingForMediaInsert() {
    sync();
    return waitingForMedia_;
}

// The order of the tests is the priority of the states: an open cover hides a jam, and a jam hides
// a missing printhead. Off comes even before forcedState.
int PrinterModel::machineState() {
    sync();
    if (!poweredOn_)
        return StateCode::Off;
    if (forcedState)
        return *forcedState & 0xFF;
    if (coverOpen_)
        return StateCode::CoverOpen;
    if (jammed_)
        return StateCode::MediaJam;
    for (const PrintheadUnit& head : printheads)
        if (!head.present)
            return StateCode::PenFailure;
    for (const Cartridge& cart : cartridges)
        if (!cart.present)
            return StateCode::SupplyFailure;
    switch (activity_) {
    case Activity::Canceling:
        return StateCode::Canceling;
    case Activity::PrintJob:
        return waitingForMedia_ ? StateCode::OutOfMedia : StateCode::PrintingJob;
    case Activity::Report:
    case Activity::Alignment1:
    case Activity::Alignment2:
        return waitingForMedia_ ? StateCode::OutOfMedia : StateCode::PrintingReports;
    case Activity::Cleaning:
        return StateCode::PrintingJob;
    case Activity::None:
        break;
    }
    // Empty ink is reported only when nothing runs; during work the activity's own code wins.
    for (const Cartridge& cart : cartridges)
        if (cart.level <= 0)
            return StateCode::OutOfInk;
    if (now_ < initializingUntil_)
        return StateCode::Initializing;
    return StateCode::Idle;
}

// The result is 71 characters whatever is installed: 16 fixed, 2 for the state, a "0", 8 for each
// printhead and cartridge, 4 at the end. Absent parts are filled in so that later positions do not
// shift.
QByteArray PrinterModel::statusValue() {
    const int state = machineState();
    QByteArray value = "0380008000010021"; // positions 0 to 15: version and engine data
    value += hex2(state);
    value += '0';
    for (const PrintheadUnit& head : printheads) {
        value += head.present ? hex2(head.type) : QByteArray("00");
        value += "00";
        // Health fills the upper two bits of the digit: 3 gives "C".
        value += hex1((head.health & 3) << 2);
        value += "000";
    }
    for (const Cartridge& cart : cartridges) {
        if (!cart.present) {
            value += "40000000";
            continue;
        }
        const int level = std::clamp(cart.level, 0, 255);
        // Levels 80, 14, 4 and 0 give 0, 1, 2 and 3.
        const int trigger = level == 0 ? 3 : level < 5 ? 2 : level < 15 ? 1 : 0;
        // 64 would print as "40", the mark of an empty slot, so an installed cartridge never shows
        // it. The default first cartridge reads "31000050", where 50 is level 80 in hexadecimal.
        value += hex2(cart.type == 64 ? 0x35 : cart.type);
        value += '0';
        value += hex1(trigger);
        value += hex1((cart.health & 3) << 2);
        value += hex1(0);
        value += hex2(level);
    }
    value += "0000";
    return value;
}

QByteArray PrinterModel::oemStatusItem() {
    sync();
    const int removal = (waitingForRemoval_ ? 1 : 0) | (rearSheetFeeder ? 2 : 0);
    // Conditions add up in one digit: paper loaded and preloaded gives 1 + 8 = "9".
    const int tray =
        (sheets_ > 0 ? 1 : 0) | (waitingForMedia_ ? 2 : 0) | (noGrip_ ? 4 : 0) | (preloaded_ ? 8 : 0);
    int refilled = 0, expired = 0, wrong = 0;
    for (int i = 0; i < 4; ++i) {
        // Bit i belongs to cartridge i, so refilled cartridges 0 and 2 give "5"; an absent
        // cartridge sets no bit.
        refilled |= cartridges[i].present && cartridges[i].refilled ? 1 << i : 0;
        expired |= cartridges[i].present && cartridges[i].expired ? 1 << i : 0;
        wrong |= cartridges[i].present && cartridges[i].wrongInk ? 1 << i : 0;
    }
    const int media = (waitingForMedia_ ? 1 : 0) | (skewError_ ? 2 : 0);
    QByteArray item = "00";
    item += hex1(removal);
    item += hex1(tray);
    item += hex1(refilled);
    item += hex1(expired);
    item += hex1(wrong);
    item += hex1(media);
    return item;
}

QByteArray PrinterModel::deviceIdString() {
    if (recordedDeviceId) {
        // An empty answer means the recording has nothing to say now, and the override or the
        // model's own text is used instead.
        if (std::optional<QByteArray> recorded = recordedDeviceId())
            return *recorded;
    }
    if (deviceIdOverride)
        return *deviceIdOverride;
    QByteArray id;
    id += "MFG:" + manufacturer.toLatin1() + ';';
    id += "MDL:" + model.toLatin1() + ';';
    id += "CMD:PCL3GUI,PJL;CLS:PRINTER;";
    id += "DES:" + description.toLatin1() + ';';
    id += "SN:" + serialNumber.toLatin1() + ';';
    // statusValue() and oemStatusItem() both catch up with the clock, so a finished page shows in
    // this string without an earlier sync().
    id += "S:" + statusValue() + ';';
    id += "Z:0102,0500000000000000,17" + oemStatusItem() + ",1800000000;";
    return id;
}

} // namespace sim
