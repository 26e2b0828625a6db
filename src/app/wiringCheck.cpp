// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wiringCheck.h"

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
    int dataBit;
    int pin;
    const char* note; // what the pin being high means for the radio, or empty
};

constexpr std::array<Line, 4> lines = {{
    {"frame", wiring::frame, 0, wiring::framePin, ""},
    {"clock", wiring::clock, 1, wiring::clockPin, ""},
    {"data", wiring::dataInverted, 2, wiring::dataPin,
     " (the synthesizer takes a high data line as a 0 bit)"},
    {"transmit key", wiring::transmitKey, 4, wiring::transmitKeyPin, ": the radio transmits"},
}};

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
std::string otherPins(const Line& line, bool withTransmitKey) {
    std::string text;
    std::size_t count = 0;
    const std::size_t used = withTransmitKey ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < used; ++i) {
        if (lines[i].pin == line.pin) {
            continue;
        }
        ++count;
        const bool last = count == used - 1;
        text += (count == 1 ? "" : last ? " and " : ", ") + std::to_string(lines[i].pin);
    }
    return text;
}

class Check {
public:
    Check(Port& port, const WiringCheckSetup& setup, std::ostream& out,
          const std::function<bool()>& stopRequested)
        : port_(port), setup_(setup), out_(out), stopRequested_(stopRequested) {}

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
        say(std::string(line.name) + " (data bit " + std::to_string(line.dataBit) + "): pin " +
            std::to_string(line.pin) + " high for " + seconds(setup_.hold) + ", pins " +
            otherPins(line, setup_.withTransmitKey) + " low" + line.note);
    }

    void watchBusy() {
        std::optional<bool> shown;
        do {
            // The port inverts pin 11 into status bit 7: a set bit is a low pin.
            const bool busy = (port_.readStatus() & wiring::statusBusy) != 0;
            if (shown != busy) {
                say(std::string("busy (status bit 7): pin ") + std::to_string(wiring::busyPin) +
                    (busy ? " low: the radio says the channel is busy"
                          : " high: the radio says the channel is free"));
                shown = busy;
            }
        } while (wait(setup_.busyPoll));
    }

private:
    static constexpr std::chrono::milliseconds slice{20};

    Port& port_;
    const WiringCheckSetup& setup_;
    std::ostream& out_;
    const std::function<bool()>& stopRequested_;
};

bool confirmed(std::istream& answers, std::ostream& out, std::chrono::milliseconds hold) {
    out << "--line-test=key raises the transmit key (pin " << wiring::transmitKeyPin << ") for "
        << seconds(hold)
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

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int) {
    stopSignal = 1;
}

} // namespace

int runWiringCheck(Port& port, const WiringCheckSetup& setup, std::istream& answers,
                   std::ostream& out, std::ostream& errors,
                   const std::function<bool()>& stopRequested) {
    out << "Wiring check on " << port.description().toStdString() << ".\n"
        << "Measure each pin against a ground pin (18 to 25); Ctrl+C ends the check." << std::endl;
    if (setup.withTransmitKey && !confirmed(answers, out, setup.hold)) {
        out << "Not confirmed: no line was raised." << std::endl;
        return 1;
    }
    Check check(port, setup, out, stopRequested);
    try {
        port.writeData(0x00);
        check.say("All data lines low: pins 2 to 9 read low.");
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

int runWiringCheckOnTerminal(Port& port, bool withTransmitKey) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    WiringCheckSetup setup;
    setup.withTransmitKey = withTransmitKey;
    return runWiringCheck(port, setup, std::cin, std::cout, std::cerr,
                          [] { return stopSignal != 0; });
}
