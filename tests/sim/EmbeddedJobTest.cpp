// The program's embedded colour-bar job as the printer takes it: recognised from its frames,
// printed in state 2 as one page, and no text of its raster taken for a command.

#include "platform/fakes/FakeClock.h"
#include "resources/printjob/EmbeddedPrintJob.h"
#include "sim/VirtualPrinter.h"

#include <gtest/gtest.h>

using namespace sim;

TEST(EmbeddedJob, IsPrintedAsOneJobInUsbPiecesAndInOneBlock) {
    const QByteArray job = printjob::embeddedJob(printjob::ColourBarsResourceId);
    ASSERT_GT(job.size(), 1000000);
    for (const qsizetype piece : {qsizetype(256), job.size()}) {
        FakeClock clock;
        VirtualPrinter printer(clock);
        printer.model().loadPaper();
        const qint32 pages = printer.model().pageCount;
        for (qsizetype i = 0; i < job.size(); i += piece)
            printer.receive(job.mid(i, piece));
        EXPECT_EQ(printer.jobsPrinted(), 1) << piece;
        EXPECT_EQ(printer.commandsReceived(), (QStringList{QStringLiteral("fm.multiple_logical_pages_on;"),
                                                           QStringLiteral("fm.multiple_logical_pages_off;")}))
            << printer.commandsReceived().join(QLatin1Char(' ')).left(300).toStdString();
        EXPECT_EQ(printer.model().machineState(), StateCode::PrintingJob);
        clock.advance(printer.model().timings.jobPage);
        EXPECT_EQ(printer.model().machineState(), StateCode::Idle);
        EXPECT_EQ(printer.model().pageCount, pages + 1);
    }
}
