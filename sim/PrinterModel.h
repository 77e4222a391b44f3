#pragma once

// One printer of the family as the printer itself sees it: identity, supplies, the front tray,
// stored values and the machine state. Work that takes time (printing, cancelling, cleaning) is
// computed from the Clock given, so the same model runs on virtual time in tests and on the
// wall clock in the standalone printer.

#include "platform/Clock.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace sim {

// Machine-state codes the printer reports at positions 16 and 17 of its status value.
namespace StateCode {
constexpr int Idle = 0;
constexpr int Initializing = 1;
constexpr int PrintingJob = 2;
constexpr int Off = 3;
constexpr int PrintingReports = 4;
constexpr int Canceling = 5;
constexpr int CoverOpen = 8;
constexpr int OutOfMedia = 9;
constexpr int MediaJam = 14;
constexpr int PenFailure = 17;
constexpr int OutOfInk = 26;
constexpr int SupplyFailure = 49;
} // namespace StateCode

enum class Ink { K = 0, C = 1, M = 2, Y = 3 };
enum class Printhead { KY = 0, MC = 1 };

struct Cartridge {
    bool present = true;
    int type = 0x31; // any value but 64 (no cartridge)
    int health = 0;  // 0 OK, 1 do-not-use, 2 incorrect, 3 failed
    int level = 80;  // percent; 0 is empty
    bool refilled = false;
    bool expired = false;
    bool wrongInk = false;
};

struct PrintheadUnit {
    bool present = true;
    int type = 0x11; // any value but 0 and 128 (no printhead)
    int health = 0;  // 0 OK, 1 fair, 2 incorrect, 3 bad
};

// How long the printer's work takes, in milliseconds.
struct Timings {
    int initializing = 5000; // after power on
    int reportPage = 15000;  // nozzle pattern, network page
    int alignmentPage = 30000;
    int jobPage = 20000; // a print job, after its last byte arrived
    int canceling = 3000;
    int autoCleaning = 90000;
    int strongCleaning = 240000;
    int preload = 2000;         // from loading a sheet to having it preloaded
    int jobDataTimeout = 30000; // a job whose data stops this long prints what came
};

// Faults in the way the printer answers; the commands still take effect.
struct ReplyFaults {
    int delayMs = 0;                 // a reply becomes readable only this much later
    int splitMs = 0;                 // >0: the second half of a reply comes this much after the first
    bool missing = false;            // queries are not answered at all
    bool noTerminator = false;       // replies lack their ";"
    bool oversize = false;           // replies are padded beyond 256 bytes
    bool keepConnectionOpen = false; // TCP: the connection stays open after a reply
    int trickleMs = 0;               // >0: reply bytes come one at a time, this far apart
    bool resetMidReply = false;      // TCP: the first half of a reply, then a connection reset
};

// What the printer is doing; at most one at a time.
enum class Activity { None, PrintJob, Report, Alignment1, Alignment2, Cleaning, Canceling };

class PrinterModel {
public:
    explicit PrinterModel(Clock& clock);

    Clock& clock() { return clock_; }

    // ---------------------------------------------------------------- identity
    QString manufacturer = QStringLiteral("Tarvelin");
    QString model = QStringLiteral("wRT84");
    QString description = QStringLiteral("Tarvelin wRT84 service inkjet printer");
    QString serialNumber = QStringLiteral("TV84A0012345");
    // Replaces the whole device-ID string (a printer of another make, a malformed string).
    std::optional<QByteArray> deviceIdOverride;
    void setForeignIdentity(const QString& mfg, const QString& mdl) { manufacturer = mfg, model = mdl; }

    // ---------------------------------------------------------------- revisions
    QString firmwareRevision = QStringLiteral("WR84.2611.B3");
    QString flowLetters = QStringLiteral("MR"); // two ASCII letters
    int flowMajor = 1;
    int flowMinor = 2;
    qint32 sourceRevision = 4711; // 0 or 1 means none
    // "MR1.1", "BT2.5": false when the text is not two letters, major, ".", minor.
    bool setFlowRevision(const QString& text);
    QString flowRevisionText() const;
    qint32 flowRevisionWord() const;
    bool usesOlderMarginPacking() const; // "MR" up to 1.0

    // ---------------------------------------------------------------- network
    QString ipAddress = QStringLiteral("192.168.1.84"); // "0.0.0.0" without LAN
    QString subnetMask = QStringLiteral("255.255.255.0");
    QString macAddress = QStringLiteral("02:54:56:38:34:01");
    // "nca.set_ip_addr" stores here; "nca.reset_adaptors" applies it.
    std::optional<std::pair<QString, QString>> pendingAddress;
    bool applyPendingAddress();

    // ---------------------------------------------------------------- stored values
    int leftMargin = 30; // tenths of a millimetre
    int topMargin = 20;
    int pps = 3; // 0 low, 1 medium, 2 high, 3 automatic
    bool skewCheck = false;
    int skewTolerance = 10; // tenths of a millimetre, as written (read back in five bits)
    bool autoPreload = false;
    bool slowEdgeDetection = false;
    qint32 pageCount = 1234;
    qint32 configChanges = 0; // counts every stored change (SNMP configuration-change counter)
    std::array<int, 4> cleaningIntensities{5, 6, 7, 8}; // the printer's own, array 71578
    qint32 alignment1Result = 1;                        // "ds2.get 70197;", 1 is success
    qint32 alignment2Result = 2;                        // "ds2.get 71462;", 3 or less is success
    // What the next alignment run writes into its result.
    qint32 nextAlignment1Result = 1;
    qint32 nextAlignment2Result = 2;
    bool skewMotorStalled = false;
    int skewRecoveries = 0;
    std::array<int, 4> lastCleaningIntensities{0, 0, 0, 0}; // I0..I3 of the last cleaning flow

    // Packed margin word of flow selector 2 in the layout the flow-set revision selects.
    qint32 marginWord() const;
    // Settings word of flow selector 4.
    qint32 settingsWord() const;
    // False (nothing stored) when a margin is beyond the packing's reach.
    bool setMargins(int left, int top, int which);
    bool setSetting(int number, int value);

    // ---------------------------------------------------------------- supplies
    std::array<Cartridge, 4> cartridges;
    std::array<PrintheadUnit, 2> printheads;
    Cartridge& cartridge(Ink ink) { return cartridges[static_cast<int>(ink)]; }
    PrintheadUnit& printhead(Printhead head) { return printheads[static_cast<int>(head)]; }
    bool rearSheetFeeder = false; // the SKU flag of the OEM status item

    // ---------------------------------------------------------------- front panel and faults
    void loadPaper(int sheets = 1);
    void removePaper();
    void pressCancel();
    void openCover();
    void closeCover();
    void jam();
    void clearJam();
    void runOutOfMedia(); // the tray empties; a running job then waits for media
    void setNoGrip(bool on);
    void setSkewError(bool on);
    void takePrintout(); // clears "waiting for media removal"
    void powerOff();
    void powerOn(); // initializes for Timings::initializing, then idle
    bool poweredOn() const { return poweredOn_; }
    // Reports this code whatever the printer does; nullopt returns to the modelled state.
    std::optional<int> forcedState;
    Timings timings;
    ReplyFaults replyFaults;

    // ---------------------------------------------------------------- work
    // Each start refuses (false) while other work runs or the printer is off.
    bool startReport();
    bool startAlignment(int which);
    bool startCleaning(int i0, int i1, int i2, int i3);
    // A print job: begins when its first bytes arrive, prints once its data has ended.
    bool beginPrintJob();
    void noteJobData(); // bytes of the job arrived
    bool receivingJobData() {
        sync();
        return activity_ == Activity::PrintJob && receivingData_;
    }
    void endPrintJobData(int pages);
    Activity activity();

    // ---------------------------------------------------------------- what the printer reports
    int machineState();
    int sheetsInTray() {
        sync();
        return sheets_;
    }
    bool mediaPreloaded() {
        sync();
        return preloaded_;
    }
    bool waitingForMediaInsert();
    bool waitingForMediaRemoval() {
        sync();
        return waitingForRemoval_;
    }
    // The IEEE 1284 device-ID text (no length prefix); always the current state.
    QByteArray deviceIdString();
    // Set while a recording plays (sim/Replay.h): the reading it gives replaces the model's own;
    // nullopt leaves the model's.
    std::function<std::optional<QByteArray>()> recordedDeviceId;
    QByteArray statusValue();   // the hexadecimal value after ";S:"
    QByteArray oemStatusItem(); // the eight characters after ",17"

    // Milliseconds of the model's own time line (wrap-safe, from the clock).
    qint64 now();
    // Brings time-driven transitions up to the clock's present.
    void sync();

private:
    void finishActivity();
    void startNextPage();
    bool busy() const { return activity_ != Activity::None; }
    bool paused() const;
    void pause();
    void resume();
    int pageDuration() const;
    void consumeSheet();

    Clock& clock_;
    quint32 lastTick_;
    qint64 now_ = 0;

    bool poweredOn_ = true;
    qint64 initializingUntil_ = 0;
    bool coverOpen_ = false;
    bool jammed_ = false;
    bool noGrip_ = false;
    bool skewError_ = false;

    int sheets_ = 0;
    bool preloaded_ = false;
    qint64 preloadAt_ = -1;
    bool waitingForRemoval_ = false;

    Activity activity_ = Activity::None;
    qint64 phaseEnd_ = 0;          // end of the running page, cleaning or cancel
    bool waitingForMedia_ = false; // a page is due but the tray is empty
    bool receivingData_ = false;   // a print job whose data is still arriving
    qint64 lastJobData_ = 0;
    int pagesLeft_ = 0;
    int pagesPrinted_ = 0;
    bool pausedNow_ = false;
    qint64 pausedSince_ = 0;
};

} // namespace sim
