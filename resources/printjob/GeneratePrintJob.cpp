// Writes the colour-bar job that "SPIT INK ON PAPER" sends: one A4 page of full-width bars in
// black, cyan, magenta and yellow, one printhead sweep per bar, so that every nozzle of both
// printheads fires many times. Run by the build; the output is embedded in the program.
//
// The job is plain PCL raster graphics: a KCMY palette of four 1-bit planes at 300 dpi, rows sent
// unencoded so that the page is the same size on every build and easy to check by eye in a hex
// dump. It is wrapped in the printer's own command frames, which switch logical pages on for the
// job and off again after it.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const std::string esc = "\x1b";
const std::string universalExit = esc + "%-12345X";

constexpr int dotsPerInch = 300;
constexpr int pageWidthDots = 2480;  // A4: 210 mm
constexpr int printWidthDots = 2400; // 4 mm unprinted at each side
constexpr int bytesPerPlaneRow = printWidthDots / 8;
constexpr int sweepRows = 150;    // half an inch: one sweep of the printheads
constexpr int gapRows = 12;       // a thin white line between sweeps shows each one
constexpr int sweeps = 21;        // 21 × 162 rows fill the sheet less its margins
constexpr int topOffsetDots = 60; // 5 mm, in the unit of measure below (300 per inch)

// Plane order of the KCMY palette: black, cyan, magenta, yellow.
enum Plane { K, C, M, Y, PlaneCount };

struct Bar {
    bool planes[PlaneCount];
};

// Solid primaries first, then the two-colour mixes, so each ink is fired on its own and again
// beside its neighbour.
const Bar barCycle[] = {
    {{true, false, false, false}}, // black
    {{false, true, false, false}}, // cyan
    {{false, false, true, false}}, // magenta
    {{false, false, false, true}}, // yellow
    {{false, false, true, true}},  // red
    {{false, true, false, true}},  // green
    {{false, true, true, false}},  // blue
};

void appendRow(std::string& job, const Bar& bar) {
    static const std::string full(bytesPerPlaneRow, '\xff');
    static const std::string empty(bytesPerPlaneRow, '\0');
    const std::string count = std::to_string(bytesPerPlaneRow);
    for (int plane = 0; plane < PlaneCount; ++plane) {
        // Every plane but the last is sent with V (more planes of this row follow), the last
        // with W, which also moves to the next row.
        job += esc + "*b" + count + (plane + 1 < PlaneCount ? "V" : "W");
        job += bar.planes[plane] ? full : empty;
    }
}

std::string buildJob() {
    std::string job;
    job.reserve(4u << 20);

    job += esc + "%Pfm.multiple_logical_pages_on;udw.quit;";
    job += universalExit;
    job += "@PJL ENTER LANGUAGE=PCL3GUI\r\n";

    job += esc + "E";                                         // reset
    job += esc + "&l26A";                                     // A4
    job += esc + "&l0O";                                      // portrait
    job += esc + "&l0E";                                      // no top margin of its own
    job += esc + "&u" + std::to_string(dotsPerInch) + "D";    // positions in dots
    job += esc + "*t" + std::to_string(dotsPerInch) + "R";    // raster resolution
    job += esc + "*r-4U";                                     // KCMY, four planes
    job += esc + "*r" + std::to_string(printWidthDots) + "S"; // raster width
    job += esc + "*b0M";                                      // rows unencoded
    job += esc + "*p" + std::to_string((pageWidthDots - printWidthDots) / 2) + "x" +
           std::to_string(topOffsetDots) + "Y";
    job += esc + "*r1A"; // start at the cursor

    const Bar white{{false, false, false, false}};
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        const Bar& bar = barCycle[sweep % (sizeof barCycle / sizeof barCycle[0])];
        for (int row = 0; row < sweepRows; ++row)
            appendRow(job, bar);
        for (int row = 0; row < gapRows; ++row)
            appendRow(job, white);
    }

    job += esc + "*rC"; // end of raster graphics
    job += "\f";        // eject the page
    job += esc + "E";
    job += universalExit;

    job += esc + "%Pfm.multiple_logical_pages_off;udw.quit;";
    job += esc + "E";
    job += universalExit;
    return job;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT\n";
        return 2;
    }
    const std::string job = buildJob();
    // Written beside the target and renamed, so an interrupted build never leaves half a job.
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(job.data(), static_cast<std::streamsize>(job.size()));
        if (!out) {
            std::cerr << "cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "cannot rename " << temporary << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
