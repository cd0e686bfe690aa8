// The fuzz targets' driver without libFuzzer: each file of the seed folders given is run, then a fixed number of
// mutations of each (bytes flipped, inserted and removed, with characters the translators treat specially),
// made by a seeded generator so that every run tries the same inputs. A crash or a hang fails the smoke run.
#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kMutationsPerSeed = 400;

// Bytes worth inserting: quotes, brackets, the date and LIKE marks, a dot, a digit and an Arabic-Indic digit.
const std::vector<QByteArray> kInteresting = {"'", "\"", "[", "]", "#", "%", "*", "?", ".", "(", ")", "&", ";",
                                              "9", "-", "e", "\xd9\xa4", "\xff", QByteArray(1, '\0'), "1e308",
                                              "2147483648", "-32769"};

QByteArray mutate(QByteArray input, std::mt19937& random)
{
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i) {
        const qsizetype at = input.isEmpty() ? 0 : qsizetype(random() % quint32(input.size() + 1));
        switch (random() % 4) {
        case 0:
            if (at < input.size()) input[at] = char(input[at] ^ (1 << (random() % 8)));
            break;
        case 1: input.insert(at, kInteresting[random() % kInteresting.size()]); break;
        case 2:
            if (at < input.size()) input.remove(at, 1 + qsizetype(random() % 3));
            break;
        default: input.insert(at, input.mid(0, qsizetype(random() % 8))); break;
        }
    }
    return input;
}

void run(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo given(QString::fromLocal8Bit(argv[i]));
        const QFileInfoList files = given.isDir() ? QDir(given.filePath()).entryInfoList(QDir::Files, QDir::Name)
                                                  : QFileInfoList{given};
        for (const QFileInfo& file : files) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.filePath()));
                return 2;
            }
            seeds.push_back(f.readAll());
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed inputs\n");
        return 2;
    }
    std::mt19937 random(20121215);
    long runs = 0;
    for (const QByteArray& seed : seeds) {
        run(seed);
        ++runs;
        for (int m = 0; m < kMutationsPerSeed; ++m, ++runs) run(mutate(seed, random));
    }
    std::printf("%ld inputs run from %zu seeds\n", runs, seeds.size());
    return 0;
}
