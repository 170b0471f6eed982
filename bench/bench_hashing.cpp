// Throughput of Hashing::hash for SHA-1 and SHA-256 against the sha1sum and sha256sum
// commands, on one 512 MiB file held in the page cache, measured in the same run.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "Hashing.h"

namespace {

// Fills a temporary file with random data and times three ways of hashing it: the launcher's own
// function, a command line tool and Qt's class. Each way runs through bestSeconds, which keeps the
// shortest time and hands back the digest, so speed and correctness come from the same runs. The
// exit status depends on the digests agreeing, not on the speeds.
constexpr qint64 fileSize = 512LL * 1024 * 1024;
constexpr int rounds = 3;

QTextStream out(stdout);

// The best of a few runs, in seconds; the digest of the last run goes to `digest`.
double bestSeconds(const std::function<QString()>& run, QString& digest)
{
    // Starts far above a real run, so the first measurement replaces it.
    double best = 1e9;
    for (int i = 0; i < rounds; i++) {
        QElapsedTimer timer;
        timer.start();
        digest = run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// The time measured around this includes starting the process. The tools print the digest, spaces
// and the file name, so the part before the first space is the digest. A failed run gives an empty
// string, which main counts as a mismatch.
QString runCommand(const QString& command, const QString& path)
{
    QProcess process;
    process.start(command, {path});
    // -1 waits without a limit; the default would give up after 30 seconds.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return QString::fromLatin1(process.readAllStandardOutput()).section(' ', 0, 0);
}

QString qtDigest(const QString& path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(algorithm);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

double mibPerSecond(double seconds)
{
    // The size is 512 MiB, so a run of 0.5 s gives 1024 MiB/s.
    return fileSize / (1024.0 * 1024.0) / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        out << "cannot create a temporary folder\n";
        return 1;
    }
    const QString path = dir.filePath("payload.bin");
    {
        // The inner scope destroys the file object, which flushes and closes it before anything
        // reads the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            out << "cannot write " << path << "\n";
            return 1;
        }
        // The block can start uninitialised because fillRange overwrites all of it, as 1,048,576
        // words of 4 bytes, before each write. 128 such blocks make up the 512 MiB.
        QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
        auto* words = reinterpret_cast<quint32*>(block.data());
        for (qint64 written = 0; written < fileSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(words, block.size() / 4);
            file.write(block);
        }
    }
    // One read to bring the file into the page cache.
    qtDigest(path, QCryptographicHash::Md5);

    struct Case {
        const char* name;
        Hashing::Algorithm algorithm;
        QCryptographicHash::Algorithm qtAlgorithm;
        const char* command;
    };
    const Case cases[] = {
        {"SHA-1", Hashing::Algorithm::Sha1, QCryptographicHash::Sha1, "sha1sum"},
        {"SHA-256", Hashing::Algorithm::Sha256, QCryptographicHash::Sha256, "sha256sum"},
    };

    bool allMatch = true;
    out << "Hashing a 512 MiB file in the page cache, best of " << rounds << " runs\n";
    for (const auto& c : cases) {
        QString ours, theirs, qt;
        const double oursSeconds = bestSeconds(
            [&] {
                // A new file object for each run, so no read position carries over from the run
                // before.
                QFile file(path);
                return Hashing::hash(&file, c.algorithm);
            },
            ours);
        const double theirSeconds = bestSeconds([&] { return runCommand(c.command, path); }, theirs);
        const double qtSeconds = bestSeconds([&] { return qtDigest(path, c.qtAlgorithm); }, qt);
        // The check for empty matters: if all three ways failed they would return equal empty
        // strings and pass as a match.
        const bool match = !ours.isEmpty() && ours == theirs && ours == qt;
        allMatch = allMatch && match;
        out << Qt::left << qSetFieldWidth(8) << c.name << qSetFieldWidth(0) << " Hashing::hash "
            << QString::number(mibPerSecond(oursSeconds), 'f', 0) << " MiB/s, " << c.command << " "
            << QString::number(mibPerSecond(theirSeconds), 'f', 0) << " MiB/s, QCryptographicHash "
            << QString::number(mibPerSecond(qtSeconds), 'f', 0) << " MiB/s; ratio to " << c.command << " "
            << QString::number(theirSeconds / oursSeconds, 'f', 2) << "x, ratio QCryptographicHash to " << c.command << " "
            << QString::number(theirSeconds / qtSeconds, 'f', 2) << "x" << (match ? "" : "  DIGESTS DIFFER") << "\n";
    }
    out.flush();
    return allMatch ? 0 : 1;
}
