// bench_startup: the program's start-up beside a bare Qt Widgets window (bench_bare_window), in one run.
// Each round starts both, in turns, as real processes on the display the benchmark runs on (run it under
// scripts/test-display.sh, or with QT_QPA_PLATFORM=offscreen) and times each from its start to the mapping
// of its main window (a preloaded marker, tests/core/bench/StartupMarker.cpp, tells that moment and the time
// the program's main thread slept in its pauses until then). The program runs from copies of the program
// folder, as installed: each round times a first start of a fresh copy and a later start of it. Their update
// host is a closed port of this computer, so that the first start's update check never waits for the network.
// Prints the medians and spreads, and the program's time beyond its pauses and beyond the bare window,
// with the verdict against the target.
//   bench_startup [rounds]   (7 by default)
#include "support/SampleReserveSummary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr double kTargetBeyondBareS = 0.2;

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct Start {
    bool ok = false;
    double shownS = 0;  // from the start of the process to the mapping of its main window
    double pausedS = 0; // of that, the main thread's pauses
};

// Starts the program and waits for its marker, then for its end (the marker closes the window).
Start timeStart(const QString& program, const QString& folder, const QString& window, const QProcessEnvironment& base)
{
    QProcess p;
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RS_STARTUP_MARKER));
    env.insert(QStringLiteral("RS_BENCH_WINDOW"), window);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = monotonicNs();
    p.start(program, {});
    Start result;
    if (!p.waitForStarted(10000)) return result;
    QByteArray err;
    const long long deadline = started + 60LL * 1000000000LL;
    while (monotonicNs() < deadline) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
        const qsizetype at = err.indexOf("startup-marker: shown ");
        if (at >= 0 && err.indexOf('\n', at) > at) {
            const QList<QByteArray> words = err.mid(at).split('\n').first().split(' ');
            result.shownS = double(words.value(2).toLongLong() - started) / 1e9;
            result.pausedS = double(words.value(4).toLongLong()) / 1e9;
            result.ok = true;
            break;
        }
        if (p.state() == QProcess::NotRunning) break;
    }
    if (!result.ok) std::fprintf(stderr, "%s gave no marker:\n%s\n", qPrintable(program), err.constData());
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void line(const char* what, const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("%-58s %8.3f s  (%.3f-%.3f)\n", what, median(v), *lo, *hi);
}

// A port of this computer that refuses connections at once: bound, never listening, and kept so for the run.
int closedLocalPort()
{
    static int port = [] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 0;
        return int(ntohs(address.sin_port));
    }();
    return port;
}

// A copy of the program folder as installed: the program, its databases and documents, without the build's
// log and lock; its main window opens on a Reserve Summary and asks nothing, and its update host is the closed
// port.
bool copyProgramFolder(const QString& to)
{
    const QDir source(QStringLiteral(RS_TEST_PROGRAM_DIR));
    for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
        if (file.suffix() == QStringLiteral("log") || file.suffix() == QStringLiteral("lock")) continue;
        if (!QFile::copy(file.absoluteFilePath(), to + QLatin1Char('/') + file.fileName())) return false;
    }
    testing_support::AddSampleReserveSummary(to + QStringLiteral("/ReserveDB.mdb"));
    const int port = closedLocalPort();
    if (port == 0) return false;
    QSettings installation(to + QStringLiteral("/ReserveStudy.ini"), QSettings::IniFormat);
    installation.setValue(QStringLiteral("WebLink2/Address"), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    installation.sync();
    return installation.status() == QSettings::NoError;
}

struct Series {
    std::vector<double> shown, paused, beyondPauses, beyondBare;
};

void add(Series& s, const Start& p, const Start& bare)
{
    s.shown.push_back(p.shownS);
    s.paused.push_back(p.pausedS);
    s.beyondPauses.push_back(p.shownS - p.pausedS);
    s.beyondBare.push_back(p.shownS - p.pausedS - bare.shownS);
}

bool print(const char* which, const Series& s)
{
    std::printf("%s\n", which);
    line("  the program", s.shown);
    line("    of which its pauses (main thread asleep)", s.paused);
    line("  the program without its pauses", s.beyondPauses);
    line("  beyond its pauses and the bare window", s.beyondBare);
    const double beyond = median(s.beyondBare);
    const bool met = beyond <= kTargetBeyondBareS;
    std::printf("  verdict: %s (%.3f s beyond a bare window, target at most %.1f s)\n", met ? "met" : "MISSED", beyond,
                kTargetBeyondBareS);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "no display: run under scripts/test-display.sh or with QT_QPA_PLATFORM=offscreen\n");
        return 2;
    }
    const QString bare = QStringLiteral(RS_BARE_WINDOW);
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/Reserve Study Bench-XXXXXX"));
    std::vector<double> bareS;
    Series first, later;
    for (int round = 0; round < rounds; ++round) {
        // Each round: the first start of a fresh copy (it writes the settings a first start makes), a later start
        // of the same copy, and the bare window, in turns (the bare window first every other round) so that a busy
        // machine slows all alike.
        const QString folder = scratch.filePath(QStringLiteral("round-%1").arg(round));
        if (!QDir().mkpath(folder) || !copyProgramFolder(folder)) return 1;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        const QString program = folder + QStringLiteral("/ReserveStudy");
        Start b;
        if (round % 2 == 1) b = timeStart(bare, folder, QStringLiteral("BareWindow"), env);
        const Start f = timeStart(program, folder, QStringLiteral("MainMenu"), env);
        const Start l = timeStart(program, folder, QStringLiteral("MainMenu"), env);
        if (round % 2 == 0) b = timeStart(bare, folder, QStringLiteral("BareWindow"), env);
        if (!f.ok || !l.ok || !b.ok) return 1;
        bareS.push_back(b.shownS);
        add(first, f, b);
        add(later, l, b);
    }
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("start-up to the main window's mapping, %d interleaved rounds (median, spread); load %.2f %.2f %.2f; "
                "platform %s\n",
                rounds, load[0], load[1], load[2],
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb")).toUtf8().constData());
    line("bare Qt Widgets window", bareS);
    const bool firstMet = print("first start of a fresh copy of the program folder", first);
    const bool laterMet = print("a later start of that copy", later);
    return firstMet && laterMet ? 0 : 3;
}
