// The exporter's two goals: a scrape of /metrics for 1000 printers (time and size), and /probe
// against the device-ID query it wraps. The server runs on the main thread's event loop as in the
// program; the client is a plain socket on a thread of its own. bench/exporter-bench.sh starts
// the virtual printer the probes ask.
//
//   exporter_bench PRINTER_ADDRESS SNMP_PORT [RUNS]

#include "exporter/ExporterServer.h"
#include "net/SnmpMessage.h"

#include <QCoreApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

fleet::FleetSnapshot fleetOf(int count) {
    fleet::FleetSnapshot snapshot;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    snapshot.takenAt = now;
    snapshot.rounds = 1440;
    snapshot.lastRound.asked = count;
    snapshot.lastRound.answered = count;
    snapshot.lastRound.elapsedMs = 2004;
    for (int i = 0; i < count; ++i) {
        fleet::FleetPrinter printer;
        printer.serial = QStringLiteral("TV84A%1").arg(i, 7, 10, QLatin1Char('0'));
        printer.address = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        printer.name = QStringLiteral("Printer %1").arg(i);
        printer.location = QStringLiteral("Building 2, floor %1").arg(i % 7);
        printer.site = QStringLiteral("Plant North");
        printer.lastSeen = now;
        printer.reachable = true;
        printer.pageCount = 10000 + i;
        fleet::Reading reading = fleet::decodeReading(
            QStringLiteral("MFG:Tarvelin;MDL:wRT84;CMD:PCL3GUI,PJL;CLS:PRINTER;DES:wRT84;SN:%1;")
                .arg(printer.serial));
        reading.state = i % 50 == 0 ? 14 : 0;
        reading.suppliesRead = true;
        for (int c = 0; c < 4; ++c) {
            reading.cartridges[c].colour = fleet::Colours[c];
            reading.cartridges[c].present = true;
            reading.cartridges[c].level = (i * 7 + c * 13) % 101;
        }
        printer.last = reading;
        snapshot.printers.append(printer);
    }
    return snapshot;
}

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// One GET on a kept-alive connection: the whole response, or an empty string on failure.
std::string get(int fd, const std::string& target, const std::string& extra = {}) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: bench\r\n" + extra + "\r\n";
    if (::send(fd, request.data(), request.size(), 0) != ssize_t(request.size()))
        return {};
    std::string response;
    char buffer[65536];
    size_t expected = std::string::npos;
    while (expected == std::string::npos || response.size() < expected) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        response.append(buffer, size_t(n));
        const size_t end = response.find("\r\n\r\n");
        if (expected == std::string::npos && end != std::string::npos) {
            const size_t at = response.find("Content-Length: ");
            expected = end + 4 + std::stoul(response.substr(at + 16));
        }
    }
    return response;
}

// The device-ID query alone: the same GetRequest, one blocking UDP socket per query as the
// program's single-printer query makes one.
bool query(const std::string& printer, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, printer.c_str(), &address.sin_addr);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const QByteArray request = SnmpMessage::deviceIdRequest("public");
    ::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    char buffer[8192];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    return n > 0 && SnmpMessage::deviceIdValue(QByteArray(buffer, int(n))).has_value();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: exporter_bench PRINTER_ADDRESS SNMP_PORT [RUNS]\n");
        return 2;
    }
    const std::string printer = argv[1];
    const quint16 snmpPort = quint16(std::atoi(argv[2]));
    const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 200;

    exporter::ServerSettings settings;
    settings.agentPort = snmpPort;
    exporter::ExporterServer server(settings);
    QString fault;
    if (!server.listenOn(QHostAddress::LocalHost, 0, fault)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(fault));
        return 1;
    }
    const int printers = 1000;
    const fleet::FleetSnapshot snapshot = fleetOf(printers);
    server.setFleet(snapshot, {});
    const quint16 port = server.port();

    std::vector<double> formatTimes;
    for (int i = 0; i < 20; ++i) {
        const auto formatStart = Steady::now();
        const QByteArray text = exporter::formatScrape(exporter::fleetScrape(snapshot, {}));
        formatTimes.push_back(ms(Steady::now() - formatStart));
    }
    const double formatMs = median(formatTimes);

    int status = 0;
    std::thread client([&] {
        std::vector<double> scrapeKept, scrapeNew, probeTimes, queryTimes, refusedTimes;
        size_t bytes = 0, bodyBytes = 0;
        const int fd = connectTo(port);
        for (int i = 0; i < runs && status == 0; ++i) {
            auto start = Steady::now();
            const std::string response = get(fd, "/metrics");
            scrapeKept.push_back(ms(Steady::now() - start));
            if (response.empty() || response.compare(0, 15, "HTTP/1.1 200 OK") != 0)
                status = 1;
            bytes = response.size();
            bodyBytes = response.size() - response.find("\r\n\r\n") - 4;

            start = Steady::now();
            const int fresh = connectTo(port);
            get(fresh, "/metrics");
            scrapeNew.push_back(ms(Steady::now() - start));
            ::close(fresh);
        }
        // Alternating, so that the machine's load falls on both alike.
        const std::string probe = "/probe?target=" + printer;
        for (int i = 0; i < runs && status == 0; ++i) {
            auto start = Steady::now();
            if (!query(printer, snmpPort))
                status = 1;
            queryTimes.push_back(ms(Steady::now() - start));
            start = Steady::now();
            const std::string response = get(fd, probe, "X-Prometheus-Scrape-Timeout-Seconds: 10\r\n");
            probeTimes.push_back(ms(Steady::now() - start));
            if (response.find("wrt84_probe_success 1") == std::string::npos)
                status = 1;
            // The HTTP exchange alone: a target refused before any printer is asked.
            start = Steady::now();
            if (get(fd, "/probe?target=0.0.0.0").compare(0, 12, "HTTP/1.1 400") != 0)
                status = 1;
            refusedTimes.push_back(ms(Steady::now() - start));
        }
        ::close(fd);
        if (status != 0) {
            std::fprintf(stderr, "a request failed (is the virtual printer at %s:%u?)\n", printer.c_str(),
                         snmpPort);
        } else {
            std::printf("| measure (medians of %d) | value | goal |\n|---|---|---|\n", runs);
            std::printf("| /metrics, %d printers, kept-alive connection | %.2f ms | <= 50 ms |\n", printers,
                        median(scrapeKept));
            std::printf("| /metrics, %d printers, new connection each | %.2f ms | <= 50 ms |\n", printers,
                        median(scrapeNew));
            std::printf("| /metrics body (whole response) | %zu bytes (%zu) | <= 1 MB |\n", bodyBytes, bytes);
            std::printf("| exposition text alone (fleetScrape and formatScrape) | %.2f ms | |\n", formatMs);
            std::printf("| device-ID query alone (UDP GetRequest to reply) | %.3f ms | |\n",
                        median(queryTimes));
            std::printf("| /probe of the same printer (kept-alive) | %.3f ms | |\n", median(probeTimes));
            std::printf("| HTTP exchange alone (/probe of a refused target, 400) | %.3f ms | |\n",
                        median(refusedTimes));
            std::printf("| /probe / query | %.2f | <= 1.2 |\n", median(probeTimes) / median(queryTimes));
        }
        QMetaObject::invokeMethod(
            &application, [&] { application.quit(); }, Qt::QueuedConnection);
    });
    application.exec();
    client.join();
    return status;
}
