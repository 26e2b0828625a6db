#include "radioUnit.h"

#include "main/errorHandler.h"
#include "main/fonts.h"
#include "main/helpViewer.h"
#include "main/windowPlacement.h"
#include "radioLink/wiring.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

const QColor Aqua(0, 255, 255);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);

const QString SansSerif = QStringLiteral("MS Sans Serif");
const QString Tahoma = QStringLiteral("Tahoma");
const QString Blank = QStringLiteral("   ");

constexpr int PollMs = 200;
constexpr int FirstChannel = 1;
constexpr int LastChannel = ChannelCount;

} // namespace

TForm1::TForm1(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      station_(station), link_(link), help_(help) {
    setWindowTitle(QStringLiteral("ZELVAR "));
    setFixedSize(393, 105);
    setFont(StationFont(SansSerif, 11));

    auto speedButton = [this](const char* caption, SpeedButtonGroup* group, int left, int top,
                              int width) {
        auto* button = new SpeedButton(QString::fromLatin1(caption), group, this);
        button->setGeometry(left, top, width, 22);
        return button;
    };
    SpeedButton1 = speedButton("M1", &group1_, 0, 0, 23);
    SpeedButton2 = speedButton("M2", &group1_, 24, 0, 23);
    SpeedButton3 = speedButton("M3", &group1_, 48, 0, 23);
    SpeedButton4 = speedButton("M4", &group1_, 72, 0, 23);
    SpeedButton8 = speedButton("M5", &group1_, 0, 24, 23);
    SpeedButton12 = speedButton("M6", &group1_, 24, 24, 23);
    SpeedButton11 = speedButton("M7", &group1_, 48, 24, 23);
    SpeedButton10 = speedButton("M8", &group1_, 72, 24, 23);
    SpeedButton5 = speedButton("VFO", &group1_, 104, 0, 33);
    SpeedButton9 = speedButton("SCAN", &group2_, 104, 24, 33);
    SpeedButton5->setDown(true);

    auto label = [this](const QFont& font, Qt::Alignment alignment, int left, int top, int width,
                        int height) {
        auto* item = new StationLabel(font, alignment, this);
        item->setGeometry(left, top, width, height);
        item->setFixedSize(width, height);
        item->setBackground(Aqua);
        return item;
    };
    Label2 = label(StationFont(SansSerif, 19), Qt::AlignLeft, 144, 0, 41, 25);
    Label3 = label(StationFont(SansSerif, 13, true), Qt::AlignLeft, 144, 24, 41, 17);
    Label1 = label(StationFont(Tahoma, 32, true), Qt::AlignHCenter, 184, 0, 169, 41);

    SpeedButton6 = speedButton("OFF", nullptr, 360, 0, 33);
    SpeedButton7 = speedButton("HELP", nullptr, 360, 24, 33);

    TrackBar1 = new TrackBar(this);
    TrackBar1->setGeometry(0, 48, 393, 17);
    TrackBar1->setMinimum(0);
    TrackBar1->setMaximum(5600);
    TrackBar1->setPosition(0);
    TrackBar1->setLineStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickInterval(20);
    TrackBar1->setTicksBelow(true);

    Button1 = new PushToTalkButton(QStringLiteral("PUSH TO TALK"), this);
    Button1->setGeometry(0, 72, 393, 33);
    Button1->setArrowFocusTarget(TrackBar1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(PollMs);

    const std::pair<QWidget*, const char*> names[] = {{SpeedButton1, "SpeedButton1"},
                                                      {SpeedButton2, "SpeedButton2"},
                                                      {SpeedButton3, "SpeedButton3"},
                                                      {SpeedButton4, "SpeedButton4"},
                                                      {SpeedButton8, "SpeedButton8"},
                                                      {SpeedButton12, "SpeedButton12"},
                                                      {SpeedButton11, "SpeedButton11"},
                                                      {SpeedButton10, "SpeedButton10"},
                                                      {SpeedButton5, "SpeedButton5"},
                                                      {SpeedButton9, "SpeedButton9"},
                                                      {Label2, "Label2"},
                                                      {Label3, "Label3"},
                                                      {Label1, "Label1"},
                                                      {SpeedButton6, "SpeedButton6"},
                                                      {SpeedButton7, "SpeedButton7"},
                                                      {TrackBar1, "TrackBar1"},
                                                      {Button1, "Button1"}};
    for (const auto& [control, name] : names) {
        control->setObjectName(QString::fromLatin1(name));
    }
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // The window is built: from here on the controls run their handlers.
    TrackBar1->setOnChange([this] { TrackBar1Change(); });
    SpeedButton1->setOnClick([this] { SpeedButton1Click(); });
    SpeedButton2->setOnClick([this] { SpeedButton2Click(); });
    SpeedButton3->setOnClick([this] { SpeedButton3Click(); });
    SpeedButton4->setOnClick([this] { SpeedButton4Click(); });
    SpeedButton8->setOnClick([this] { SpeedButton8Click(); });
    SpeedButton12->setOnClick([this] { SpeedButton12Click(); });
    SpeedButton11->setOnClick([this] { SpeedButton11Click(); });
    SpeedButton10->setOnClick([this] { SpeedButton10Click(); });
    SpeedButton5->setOnClick([this] { SpeedButton5Click(); });
    SpeedButton6->setOnClick([this] { SpeedButton6Click(); });
    SpeedButton7->setOnClick([this] { SpeedButton7Click(); });
    Label1->setOnClick([this] { Label1Click(); });
    Button1->setOnMouseDown([this] { Button1MouseDown(); });
    Button1->setOnMouseUp([this] { Button1MouseUp(); });
    Button1->setOnKeyPress([this] { Button1KeyPress(); });
    Button1->setOnKeyUp([this] { Button1KeyUp(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });
    link_.setHooks(this);
    qApp->installEventFilter(this);

    Timer1->start();
    Button1->setFocus(Qt::OtherFocusReason);
    CentreOnScreen(*this);
    show();
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    link_.setHooks(nullptr);
}

void TForm1::setDialogs(QWidget* form2, QWidget* form3) {
    form2_ = form2;
    form3_ = form3;
}

void TForm1::showDisplay(const QString& text) {
    Label1->setText(text);
}

// Enabling a running timer leaves its period alone; disabling and enabling
// again starts a new one.
void TForm1::portFailed(const QString& message) {
    // Said once the handler that met the failure has ended.
    QTimer::singleShot(0, this, [message] { ShowException(message); });
}

void TForm1::setPollTimerEnabled(bool enabled) {
    if (!enabled) {
        Timer1->stop();
    } else if (!Timer1->isActive()) {
        Timer1->start();
    }
}

SpeedButton* TForm1::channelButton(int channel) const {
    switch (channel) {
    case 1:
        return SpeedButton1;
    case 2:
        return SpeedButton2;
    case 3:
        return SpeedButton3;
    case 4:
        return SpeedButton4;
    case 5:
        return SpeedButton8;
    case 6:
        return SpeedButton12;
    case 7:
        return SpeedButton11;
    case 8:
        return SpeedButton10;
    default:
        return nullptr;
    }
}

void TForm1::TrackBar1Change() {
    if (SpeedButton5->isDown()) {
        // Narrowing the range may move the position and run this again,
        // nested, before the steps below.
        TrackBar1->setMinimum(station_.FreqMin / 5);
        TrackBar1->setMaximum(station_.FreqMax / 5);
        const int32_t p = TrackBar1->position();
        station_.CurName = QString::number(p * 5);
        VfoPos = p;
        CurRx = p * 5;
        CurTx = p * 5;
        link_.LoadSynth(p * 5);
        return;
    }
    TrackBar1->setMinimum(FirstChannel);
    TrackBar1->setMaximum(LastChannel);
    const int k = TrackBar1->position();
    if (k >= FirstChannel && k <= LastChannel) {
        channelButton(k)->setDown(true);
        lastChannel_ = k;
        station_.CurName = station_.MemoName[k];
        CurRx = station_.RxFreq[k];
        CurTx = station_.TxFreq[k];
    }
    Label1->setText(station_.CurName);
    link_.LoadSynth(CurRx);
}

void TForm1::selectChannel(int channel) {
    TrackBar1->setMinimum(FirstChannel);
    TrackBar1->setMaximum(LastChannel);
    TrackBar1->setPosition(channel);
}

void TForm1::SpeedButton1Click() {
    selectChannel(1);
}
void TForm1::SpeedButton2Click() {
    selectChannel(2);
}
void TForm1::SpeedButton3Click() {
    selectChannel(3);
}
void TForm1::SpeedButton4Click() {
    selectChannel(4);
}
void TForm1::SpeedButton8Click() {
    selectChannel(5);
}
void TForm1::SpeedButton12Click() {
    selectChannel(6);
}
void TForm1::SpeedButton11Click() {
    selectChannel(7);
}
void TForm1::SpeedButton10Click() {
    selectChannel(8);
}

void TForm1::SpeedButton5Click() {
    TrackBar1->setMinimum(station_.FreqMin / 5);
    TrackBar1->setMaximum(station_.FreqMax / 5);
    TrackBar1->setPosition(VfoPos);
}

void TForm1::Label1Click() {
    QWidget* dialog = SpeedButton5->isDown() ? form2_ : form3_;
    if (dialog == nullptr) {
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TForm1::SpeedButton7Click() {
    help_.HelpCommand(HelpViewer::HelpContents, 0);
}

void TForm1::SpeedButton6Click() {
    station_.FreqTime = VfoPos * 5;
    station_.SaveSettings(VfoPos * 5);
    close();
}

void TForm1::Timer1Timer() {
    if (VfoPos == 0) {
        // The first tick sets the VFO up on the start-up frequency.
        VfoPos = station_.FreqTime / 5;
        TrackBar1->setPosition(station_.FreqTime / 5);
        Label2->setText(QStringLiteral("RX-"));
    }
    if (link_.PortBusy() != 0) {
        Label3->setBackground(Yellow);
        Label3->setText(QStringLiteral("BUSY"));
        return;
    }
    Label3->setBackground(Aqua);
    Label3->setText(Blank);
    if (SpeedButton9->isDown()) {
        if (TrackBar1->position() == TrackBar1->maximum()) {
            TrackBar1->setPosition(TrackBar1->minimum());
        } else {
            TrackBar1->setPosition(TrackBar1->position() + 1);
        }
    }
}

void TForm1::talkPress() {
    if (SpeedButton9->isDown()) {
        SpeedButton9->setDown(false);
    }
    station_.TxOn = true;
    Label2->setBackground(Red);
    Label2->setText(QStringLiteral("TX-"));
    link_.LoadSynth(CurTx);
    link_.SetTransmit(station_.TxOn ? 1 : 0);
    setPollTimerEnabled(false);
    Label3->setBackground(Aqua);
    Label3->setText(Blank);
}

void TForm1::talkRelease() {
    station_.TxOn = false;
    Label2->setBackground(Aqua);
    Label2->setText(QStringLiteral("RX-"));
    link_.LoadSynth(CurRx);
    link_.SetTransmit(station_.TxOn ? 1 : 0);
    setPollTimerEnabled(true);
}

void TForm1::Button1MouseDown() {
    talkPress();
}
void TForm1::Button1KeyPress() {
    talkPress();
}
void TForm1::Button1MouseUp() {
    talkRelease();
}
void TForm1::Button1KeyUp() {
    talkRelease();
}

// Closing the main window ends the run, even with a dialog open: the dialogs
// go with it, so the main window is the last one to close.
void TForm1::closeEvent(QCloseEvent* event) {
    for (QWidget* dialog : {form2_, form3_}) {
        if (dialog != nullptr) {
            dialog->hide();
        }
    }
    event->accept();
}

void ReleaseTransmitterAtExit(const StationState& station, RadioLink& link) {
    if ((station.PortLatch & Wiring::TransmitKey) != 0) {
        link.SetTransmit(0);
    }
}

// A key holding PUSH TO TALK sends its release to whichever program has the
// keyboard when it is let go. Losing the keyboard to another program while
// transmitting therefore counts as the release, or nothing would unkey.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationDeactivate && station_.TxOn) {
        Guarded([&] { Button1KeyUp(); });
    }
    return QWidget::eventFilter(watched, event);
}
