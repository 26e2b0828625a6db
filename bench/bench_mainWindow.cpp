// The operator's two fastest paths through the real main window, on the
// simulated radio (its report goes nowhere), offscreen:
//   an arrow key on the slider until the last byte of its load is written;
//   a key on PUSH TO TALK until the transmit key is written.
// Both are synchronous, so each is the time the key event takes to handle.
#include "main/helpViewer.h"
#include "radioLink/radioLink.h"
#include "radioLink/simulatedRadio.h"
#include "radioLink/stationState.h"
#include "radioUnit/radioUnit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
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
class StampingPort : public PortBackend {
public:
    explicit StampingPort(PortBackend& inner) : inner_(inner) {}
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
    PortBackend& inner_;
};

struct Bench {
    Bench() : radio({}, nowhere), port(radio), link(station, port), help(QString()) {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        form = std::make_unique<TForm1>(station, link, help);
        form->Timer1->stop();
        form->Timer1Timer(); // the VFO on its start-up frequency
        form->Timer1->stop();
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
    HelpViewer help;
    std::unique_ptr<TForm1> form;
};

void BM_SliderKeyToLoad(benchmark::State& state) {
    Bench bench;
    TrackBar* slider = bench.form->TrackBar1;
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
    PushToTalkButton* button = bench.form->Button1;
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
