// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wiringCheck.h"

#include "app/shutdownSignals.h"
#include "radio/wiring.h"

#include <array>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Line {
    const char* name;
    uint8_t bit;
    Pinout::Line Pinout::*where;
    const char* note; // what the pin being high means for the radio, or empty
};

constexpr std::array<Line, 4> lines = {{
    {"frame", wiring::frame, &Pinout::frame, ""},
    {"clock", wiring::clock, &Pinout::clock, ""},
    {"data", wiring::dataInverted, &Pinout::data,
     " (the synthesizer takes a high data line as a 0 bit)"},
    {"transmit key", wiring::transmitKey, &Pinout::transmitKey, ": the radio transmits"},
}};

std::string text(const QString& words) {
    return words.toStdString();
}

std::string seconds(std::chrono::milliseconds span) {
    const auto whole = span.count() / 1000;
    const auto tenths = (span.count() % 1000) / 100;
    std::string text = std::to_string(whole);
    if (tenths != 0) {
        text += '.';
        text += std::to_string(tenths);
    }
    return text + " s";
}

// The pins of the other lines the check drives, which stay low meanwhile.
std::string otherPins(const Pinout& pinout, const Line& line, bool withTransmitKey) {
    std::string others;
    std::size_t count = 0;
    const std::size_t used = withTransmitKey ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < used; ++i) {
        if (lines[i].bit == line.bit) {
            continue;
        }
        ++count;
        const bool last = count == used - 1;
        others += (count == 1 ? "" : last ? " and " : ", ") + text((pinout.*lines[i].where).pin);
    }
    return text(pinout.pinsWord) + others;
}

class Check {
public:
    Check(Port& port, const WiringCheckSetup& setup, std::ostream& out,
          const std::function<bool()>& stopRequested)
        : port_(port), pinout_(port.pinout()), setup_(setup), out_(out),
          stopRequested_(stopRequested) {}

    // Waits for span, or until a stop is asked for (false then).
    bool wait(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        for (;;) {
            if (stopRequested_()) {
                return false;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) {
                return true;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(end - now, slice));
        }
    }

    void say(const std::string& text) { out_ << text << std::endl; }

    void raise(const Line& line) {
        port_.writeData(line.bit);
        const Pinout::Line& where = pinout_.*line.where;
        say(std::string(line.name) + " (" + text(where.signal) + "): " + text(pinout_.pinWord) +
            text(where.pin) + " high for " + seconds(setup_.hold) + ", " +
            otherPins(pinout_, line, setup_.withTransmitKey) + " low" + line.note);
    }

    void watchBusy() {
        std::optional<bool> shown;
        do {
            // The port inverts the busy pin into status bit 7: a set bit is a low pin.
            const bool busy = (port_.readStatus() & wiring::statusBusy) != 0;
            if (shown != busy) {
                say("busy (" + text(pinout_.busy.signal) + "): " + text(pinout_.pinWord) +
                    text(pinout_.busy.pin) +
                    (busy ? " low: the radio says the channel is busy"
                          : " high: the radio says the channel is free"));
                shown = busy;
            }
        } while (wait(setup_.busyPoll));
    }

private:
    static constexpr std::chrono::milliseconds slice{20};

    Port& port_;
    const Pinout pinout_;
    const WiringCheckSetup& setup_;
    std::ostream& out_;
    const std::function<bool()>& stopRequested_;
};

bool confirmed(const Pinout& pinout, std::istream& answers, std::ostream& out,
               std::chrono::milliseconds hold) {
    out << "--line-test=key raises the transmit key (" << text(pinout.pinWord)
        << text(pinout.transmitKey.pin) << ") for " << seconds(hold)
        << ": a radio on the cable transmits. Put a dummy load on it, or take the "
           "antenna off, first.\nType yes and Enter to go on: "
        << std::flush;
    std::string answer;
    if (!std::getline(answers, answer)) {
        out << '\n';
        return false;
    }
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) {
        answer.pop_back();
    }
    return answer == "yes";
}

// The signal that stopped the check, 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

} // namespace

int runWiringCheck(Port& port, const WiringCheckSetup& setup, std::istream& answers,
                   std::ostream& out, std::ostream& errors,
                   const std::function<bool()>& stopRequested) {
    const Pinout pinout = port.pinout();
    out << "Wiring check on " << port.description().toStdString() << ".\n"
        << "Measure each pin against " << text(pinout.ground) << "; Ctrl+C ends the check."
        << std::endl;
    if (setup.withTransmitKey && !confirmed(pinout, answers, out, setup.hold)) {
        out << "Not confirmed: no line was raised." << std::endl;
        return 1;
    }
    Check check(port, setup, out, stopRequested);
    try {
        port.writeData(0x00);
        check.say("All data lines low: " + text(pinout.allDataLines) + " read low.");
        bool going = true;
        for (const Line& line : lines) {
            if (!going || (line.bit == wiring::transmitKey && !setup.withTransmitKey)) {
                continue;
            }
            check.raise(line);
            going = check.wait(setup.hold);
            port.writeData(0x00);
        }
        if (going) {
            check.say("All data lines low again.");
            check.watchBusy();
        }
        port.writeData(0x00);
    } catch (const PortFailure& failure) {
        errors << "zelvar: the wiring check stopped: " << failure.text().toStdString() << std::endl;
        return 1;
    }
    check.say("Stopped: all data lines low.");
    return 0;
}

// The signals that shut the program down stop the check, which then ends as
// it does. Those that end the program as their default does stop it too, so
// that every line is low first, and then end it as they would have.
int runWiringCheckOnTerminal(Port& port, bool withTransmitKey) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : shutdownSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    for (const int signal : endingSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    WiringCheckSetup setup;
    setup.withTransmitKey = withTransmitKey;
    const int status =
        runWiringCheck(port, setup, std::cin, std::cout, std::cerr, [] { return stopSignal != 0; });
    const int stoppedBy = stopSignal;
    for (const int signal : endingSignals) {
        if (signal == stoppedBy) {
            endAsSignal(signal);
        }
    }
    return status;
}
