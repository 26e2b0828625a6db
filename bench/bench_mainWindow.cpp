// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's two fastest paths through the real main window, on the
// simulated radio (its report goes nowhere), offscreen:
//   an arrow key on the slider until the last byte of its load is written;
//   a key on PUSH TO TALK until the transmit key is written.
// Both are synchronous, so each is the time the key event takes to handle.
#include "mainWindow/mainWindow.h"
#include "ports/simulatedRadio.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "station/stationCore.h"
#include "widgets/helpViewer.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ostream>
#include <streambuf>

namespace {

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// A port that remembers when the byte it waits for went out.
class StampingPort : public Port {
public:
    explicit StampingPort(Port& inner) : inner_(inner) {}
    void writeData(uint8_t value) override {
        inner_.writeData(value);
        last = std::chrono::steady_clock::now();
        lastValue = value;
    }
    uint8_t readStatus() override { return inner_.readStatus(); }
    QString description() const override { return inner_.description(); }

    std::chrono::steady_clock::time_point last;
    uint8_t lastValue = 0;

private:
    Port& inner_;
};

struct Bench {
    Bench()
        : radio({}, nowhere), port(radio), link(station, port), core(station, link),
          help(QString()) {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        window = std::make_unique<MainWindow>(core, help);
        pollTimer()->stop();
        core.onPoll(); // the VFO on its start-up frequency
        pollTimer()->stop();
    }
    QTimer* pollTimer() const { return core.findChild<QTimer*>(QStringLiteral("pollTimer")); }
    template <typename T> T* control(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    static void send(QWidget* target, QEvent::Type type, int key, const QString& text) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }

    QTemporaryDir dir;
    Discard discard;
    std::ostream nowhere{&discard};
    StationState station;
    SimulatedRadio radio;
    StampingPort port;
    RadioLink link;
    StationCore core;
    HelpViewer help;
    std::unique_ptr<MainWindow> window;
};

void BM_SliderKeyToLoad(benchmark::State& state) {
    Bench bench;
    Slider* slider = bench.control<Slider>("tuningSlider");
    int key = Qt::Key_Right;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Bench::send(slider, QEvent::KeyPress, key, QString());
        state.SetIterationTime(std::chrono::duration<double>(bench.port.last - start).count());
        Bench::send(slider, QEvent::KeyRelease, key, QString());
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
    }
}
BENCHMARK(BM_SliderKeyToLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TalkKeyToTransmitKey(benchmark::State& state) {
    Bench bench;
    PushToTalkButton* button = bench.control<PushToTalkButton>("pushToTalk");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Bench::send(button, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
        state.SetIterationTime(std::chrono::duration<double>(bench.port.last - start).count());
        if (bench.port.lastValue != 0x10) {
            state.SkipWithError("the transmitter was not keyed");
            break;
        }
        Bench::send(button, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    }
}
BENCHMARK(BM_TalkKeyToTransmitKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
