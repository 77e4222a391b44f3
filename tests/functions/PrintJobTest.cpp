#include "platform/fakes/FakeClock.h"
#include "resources/printjob/EmbeddedPrintJob.h"
#include "sim/VirtualPrinter.h"

#include <gtest/gtest.h>

namespace {

const QByteArray opening = QByteArray("\x1b%Pfm.multiple_logical_pages_on;udw.quit;") + "\x1b%-12345X" +
                           "@PJL ENTER LANGUAGE=PCL3GUI";
const QByteArray closing = QByteArray("\x1b%Pfm.multiple_logical_pages_off;udw.quit;") +
                           "\x1b"
                           "E" +
                           "\x1b%-12345X";

TEST(EmbeddedPrintJob, OnlyNumber105Exists) {
    EXPECT_FALSE(printjob::embeddedJob(105).isEmpty());
    for (int other : {0, 104, 106, -105})
        EXPECT_TRUE(printjob::embeddedJob(other).isEmpty()) << other;
}

TEST(EmbeddedPrintJob, FramedForThePrinterAtBothEnds) {
    const QByteArray job = printjob::embeddedJob(105);
    EXPECT_TRUE(job.startsWith(opening));
    EXPECT_TRUE(job.endsWith(closing));
    // A page of raster rows: the size of a full A4 colour sheet sent unencoded.
    EXPECT_GT(job.size(), 3'500'000);
    EXPECT_LT(job.size(), 4'500'000);
}

TEST(EmbeddedPrintJob, IsPclRasterInKcmyPlanes) {
    const QByteArray job = printjob::embeddedJob(105);
    const qsizetype start = job.indexOf("\x1b*r1A");
    const qsizetype end = job.indexOf("\x1b*rC");
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    EXPECT_TRUE(job.contains("\x1b*r-4U"));
    EXPECT_TRUE(job.contains("\x1b&l26A")); // A4

    // Walk the rows: each is three planes sent with V and a last one with W, 300 bytes each.
    int rows = 0, inkedRows = 0;
    qsizetype at = start + 5;
    while (at < end) {
        bool inked = false;
        for (int plane = 0; plane < 4; ++plane) {
            const QByteArray head = QByteArray("\x1b*b300") + (plane < 3 ? "V" : "W");
            ASSERT_EQ(job.mid(at, head.size()), head) << "row " << rows << " plane " << plane;
            at += head.size();
            inked = inked || job.at(at) != '\0';
            at += 300;
        }
        ++rows;
        inkedRows += inked ? 1 : 0;
    }
    EXPECT_EQ(at, end);
    EXPECT_GT(rows, 3000);               // nearly the whole sheet
    EXPECT_GT(inkedRows, rows * 9 / 10); // bars, with thin gaps between the sweeps
    // The page is ejected once.
    EXPECT_EQ(job.mid(end, 5), QByteArray("\x1b*rC\f"));
}

TEST(EmbeddedPrintJob, TheVirtualPrinterPrintsItAsOnePage) {
    FakeClock clock;
    sim::VirtualPrinter printer(clock);
    printer.model().loadPaper(1);
    const qint32 pagesBefore = printer.model().pageCount;
    const QByteArray job = printjob::embeddedJob(105);
    // As a transport hands it over: in pieces.
    for (qsizetype at = 0; at < job.size(); at += 65536)
        printer.receive(job.mid(at, 65536));
    EXPECT_EQ(printer.jobsPrinted(), 1);
    EXPECT_EQ(printer.model().machineState(), sim::StateCode::PrintingJob);
    clock.advance(60000);
    EXPECT_EQ(printer.model().machineState(), sim::StateCode::Idle);
    EXPECT_EQ(printer.model().pageCount, pagesBefore + 1);
}

} // namespace
