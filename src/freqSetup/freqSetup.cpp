#include "freqSetup.h"

#include "main/errorHandler.h"
#include "main/fonts.h"
#include "main/windowPlacement.h"
#include "radioLink/synthesizer.h"
#include "radioUnit/radioUnit.h"
#include "radioUnit/trackBar.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// One slider position is one synthesizer step; the sliders span the band.
constexpr int StepKHz = Synthesizer::StepKhz;
constexpr int LowestStep = Synthesizer::BandLowKhz / StepKHz;   // 5200
constexpr int HighestStep = Synthesizer::BandHighKhz / StepKHz; // 5600
constexpr int MinimumGap = 10;                                  // steps between the limits: 50 kHz

TrackBar* NewSlider(QWidget* parent, int top) {
    auto* slider = new TrackBar(parent);
    slider->setGeometry(16, top, 241, 9);
    slider->setMaximum(HighestStep);
    slider->setMinimum(LowestStep);
    slider->setPosition(LowestStep);
    slider->setLineStep(1);
    slider->setPageStep(2);
    slider->setTickInterval(1);
    // Unlike the main window's slider, these take part in tabbing.
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QLabel* NewLimitLabel(const QString& text, QWidget* parent, int top) {
    auto* label = new QLabel(text, parent);
    label->setFont(StationFont(QStringLiteral("MS Sans Serif"), 19));
    label->move(296, top);
    label->adjustSize();
    return label;
}

void SetLimitText(QLabel& label, int step) {
    label.setText(QString::number(step * StepKHz));
    label.adjustSize();
}

} // namespace

TForm2::TForm2(StationState& station, TForm1& form1, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      station_(station), form1_(form1) {
    setWindowTitle(QStringLiteral("frequensy_setup"));
    CentreOnFirstShow(*this);
    setFixedSize(393, 136);
    setAttribute(Qt::WA_QuitOnClose, false);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(8, 8, 377, 89);
    Label3 = new QLabel(QStringLiteral("frequensy"), Panel1);
    Label3->setFont(StationFont(QStringLiteral("MS Sans Serif"), 19));
    Label3->setGeometry(8, 8, 83, 24);
    TrackBar1 = NewSlider(Panel1, 40);
    TrackBar2 = NewSlider(Panel1, 64);
    Label1 = NewLimitLabel(QStringLiteral("Label1"), Panel1, 32);
    Label2 = NewLimitLabel(QStringLiteral("Label2"), Panel1, 56);

    Button1 = new QPushButton(QStringLiteral("CANCEL"), this);
    Button1->setGeometry(200, 104, 75, 25);
    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button2->setGeometry(304, 104, 75, 25);
    // Neither Enter nor Escape presses a button here.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    setTabOrder(TrackBar1, TrackBar2);
    setTabOrder(TrackBar2, Button1);
    setTabOrder(Button1, Button2);
    TrackBar1->setFocus();

    // The sliders' change events are plain calls: whatever they set off runs
    // inside the move or the handler that changed the slider.
    TrackBar1->setOnChange([this] { TrackBar1Change(); });
    TrackBar2->setOnChange([this] { TrackBar2Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    Timer1.start();
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The dialog has no close box: a close asked for by the window manager
    // (a title-bar button it draws anyway, Alt+F4) is refused.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm2::Timer1Timer() {
    TrackBar2->setPosition(station_.FreqMin / StepKHz);
    TrackBar1->setPosition(station_.FreqMax / StepKHz);
    Timer1.stop();
}

void TForm2::TrackBar1Change() {
    SetLimitText(*Label1, TrackBar1->position());
    TrackBar2->setMaximum(TrackBar1->position() - MinimumGap);
}

void TForm2::TrackBar2Change() {
    SetLimitText(*Label2, TrackBar2->position());
    TrackBar1->setMinimum(TrackBar2->position() + MinimumGap);
}

void TForm2::Button2Click() {
    station_.FreqMax = TrackBar1->position() * StepKHz;
    station_.FreqMin = TrackBar2->position() * StepKHz;
    form1_.TrackBar1->setMinimum(station_.FreqMin / StepKHz);
    form1_.TrackBar1->setMaximum(station_.FreqMax / StepKHz);
    hide();
}

void TForm2::Button1Click() {
    hide();
}
