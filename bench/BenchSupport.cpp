/*
 * Answers the program's prompts without a user, sets the generator's options and turns a run's
 * trace and timings into printed figures. Count must run on a run's trace before Print or
 * PrintPeer, since it fills the character counts and command lines they use. Seconds must hold at
 * least one timing, and Median sorts it in place. PeerSeconds replays the counted lines over a
 * port of its own. BenchProfile sends the user's settings to its temporary folder while it lives.
 */
#include "BenchSupport.h"
#include "ResourceIds.h"

#include "CGenerator.h"
#include "CSelectPortDlg.h"
#include "line_floor_peer.h"

#include <QDialog>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

int BenchPrompter::Message(const MessageRequest &request)
{
    // A save question is answered No without being printed or counted.
    if (request.textId == IDS_SAVE_QUESTION)
        return IDNO;
    std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
    ++boxes;
    return boxAnswer;
}

int BenchPrompter::Modal(QDialog &dialog)
{
    // Only the port dialog is filled in; any other dialog returns otherDialogs without being run.
    auto *port = dynamic_cast<CSelectPortDlg *>(&dialog);
    if (port == nullptr)
        return otherDialogs;
    port->m_portType = PortType::Com;
    port->m_portNumber = 1;
    return IDOK;
}

gensim::GeneratorOptions BenchGenerator(int rate, const BenchLine &line)
{
    gensim::GeneratorOptions options;
    options.serial = "1";
    options.baudRate = rate;
    options.lineTime = line.lineTime;
    return options;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double LineTime(double characters, int rate)
{
    // Each character is 10 bits on the line; 960 characters at 9600 take 1 second.
    return characters * 10.0 / rate;
}

double HandshakeWaits(int rate)
{
    constexpr double kHandshakeSeconds = 1.0; // the library's budget for one handshake
    const auto &rates = CGenerator::kBaudRates;
    // tried is the rate's index in kBaudRates, or the table's size when the rate is absent.
    const auto tried = std::find(rates.begin(), rates.end(), rate) - rates.begin();
    // The open at 2400 waits unless the rate is 2400 itself; a rate other than 2400 at index 2
    // gives 3 seconds.
    return kHandshakeSeconds * double((rate != 2400 ? 1 : 0) + tried);
}

void Figures::Count(const std::vector<gensim::TraceEntry> &entries)
{
    commands = entries.size();
    out = back = 0;
    lines.clear();
    for (const gensim::TraceEntry &e : entries) {
        lines.push_back(e.line);
        out += e.line.size() + 1;
        // For a 4-character command and a 6-character reply: 5 out, and 4 + 2 + 6 + 1 = 13 back.
        back += e.line.size() + 2 + e.reply.size() + 1;
    }
}

double Figures::Median()
{
    std::sort(seconds.begin(), seconds.end());
    // With an even count this is the upper middle timing, index 2 of 4.
    return seconds[seconds.size() / 2];
}

void Figures::Print(const BenchLine &line, const char *what, int rate)
{
    const double floor = Floor(rate);
    const double median = Median();
    std::printf("%-7s %-24s %5zu commands, %6zu characters (%zu out, %zu back): median %.3f s (best %.3f s of %zu); "
                "floor %.3f s; ratio %.2f",
                line.name, what, commands, Characters(), out, back, median, seconds.front(), seconds.size(), floor,
                median / floor);
    if (handOffs > 0)
        std::printf("; %llu hand-offs to the port thread", static_cast<unsigned long long>(handOffs));
    // What the program adds to the line alone shows beside the waits.
    if (waits > 0)
        std::printf(" (%.1f s of the floor fixed waits; beyond them %.2f)", waits,
                    (median - waits) / LineTime(double(Characters()), rate));
    std::printf("\n");
}

bool Figures::PrintPeer(const std::string &comPath, int rate, int runs)
{
    const double peer = PeerSeconds(comPath, rate, *this, runs);
    if (peer <= 0)
        return false;
    const double median = Median();
    std::printf("  to the minimal peer's same commands: %.3f s / %.3f s = %.2f\n", median, peer, median / peer);
    return true;
}

double PeerSeconds(const std::string &comPath, int rate, const Figures &f, int runs)
{
    const int fd = line_floor_open(comPath.c_str(), rate);
    if (fd < 0)
        return -1;
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        std::size_t crossed = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string &line : f.lines) {
            // The code treats 0 as a line the peer could not complete, and any other value as the
            // characters it crossed.
            const std::size_t n = line_floor_command(fd, line.c_str());
            if (n == 0) {
                std::fprintf(stderr, "the peer could not complete \"%s\"\n", line.c_str());
                ::close(fd);
                return -1;
            }
            crossed += n;
        }
        seconds.push_back(Seconds(t0));
        // Another count means another exchange, which says nothing of the program's.
        if (crossed != f.Characters()) {
            std::fprintf(stderr, "the peer's replay crossed %zu characters, the program's run %zu\n", crossed,
                         f.Characters());
            ::close(fd);
            return -1;
        }
    }
    ::close(fd);
    std::sort(seconds.begin(), seconds.end());
    // The waits are added so that the peer's figure compares with the program's median, which sat
    // them out.
    return seconds[seconds.size() / 2] + f.waits;
}

BenchProfile::BenchProfile()
{
    // Both formats go to the temporary folder, so settings opened after construction read and
    // write there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
}
