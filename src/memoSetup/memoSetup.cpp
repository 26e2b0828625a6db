/*
 * Builds the channel-memory dialog: a raised panel of name, receive and transmit fields for each
 * channel, with OK and CANCEL beside it. A one-second timer started by the constructor copies the
 * station state into the fields once and then stops itself. CANCEL hides the dialog and re-arms
 * the timer, so unsaved edits are overwritten from the state a second later. OK copies the fields
 * back into the state, reading the frequencies as whole numbers, then saves the settings and hides
 * the dialog. The button and timer handlers all run through Guarded.
 */
#include "memoSetup.h"

#include "main/errorHandler.h"
#include "main/windowPlacement.h"
#include "radioLink/appError.h"
#include "radioLink/integerText.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Pixel layout of the rows and fields, relative to the panel; PanelPlace puts the panel itself on
// the dialog.
constexpr int RowTop = 40;     // first row, on the panel
constexpr int RowSpacing = 24; // from one row to the next
constexpr int FieldHeight = 21;
constexpr int NameLeft = 72;
constexpr int NameWidth = 57;
constexpr int RxLeft = 136;
constexpr int TxLeft = 200;
constexpr int FrequencyWidth = 65;
constexpr QPoint PanelPlace(8, 8);

// Top of a channel's row on the panel, with channels counted from 1: channel 3 gives 40 + 24 × 2 =
// 88.
int RowY(int channel) {
    return RowTop + RowSpacing * (channel - 1);
}

// Every field gets the same height; only the kind, parent, left edge, top and width vary.
MaskedField* NewField(MaskedText::Kind kind, QWidget* parent, int left, int top, int width) {
    auto* field = new MaskedField(kind, parent);
    field->setGeometry(left, top, width, FieldHeight);
    return field;
}

// The label is sized to its text, so only its top-left corner is fixed.
void NewLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
}

// A frequency field's text as a whole number of kHz.
int32_t FieldInteger(const MaskedField& field) {
    const QString text = field.fieldText();
    // A text that ParseInteger rejects throws AppError quoting that text, so the caller stops at
    // the first bad field.
    const std::optional<int32_t> value = ParseInteger(text);
    if (!value) {
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return *value;
}

} // namespace

TForm3::TForm3(StationState& station, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      station_(station) {
    setWindowTitle(QStringLiteral("memoSetup"));
    CentreOnFirstShow(*this);
    setFixedSize(401, 275);
    // This dialog does not count toward Qt quitting the application when its last such window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(PanelPlace.x(), PanelPlace.y(), 289, 257);
    NewLabel(QStringLiteral("NAME"), Panel1, 80, 16);
    NewLabel(QStringLiteral("RX"), Panel1, 160, 16);
    NewLabel(QStringLiteral("TX"), Panel1, 216, 16);
    // Channel 1's caption has a space after CH; the others have none.
    for (int channel = 1; channel <= ChannelCount; ++channel) {
        const QString caption =
            channel == 1 ? QStringLiteral("CH 1") : QStringLiteral("CH%1").arg(channel);
        NewLabel(caption, Panel1, 16, RowY(channel) + 4);
    }

    using Kind = MaskedText::Kind;
    MaskEdit1 = NewField(Kind::Name, Panel1, NameLeft, RowY(1), NameWidth);
    MaskEdit2 = NewField(Kind::Name, Panel1, NameLeft, RowY(2), NameWidth);
    MaskEdit3 = NewField(Kind::Name, Panel1, NameLeft, RowY(3), NameWidth);
    MaskEdit4 = NewField(Kind::Name, Panel1, NameLeft, RowY(4), NameWidth);
    MaskEdit5 = NewField(Kind::Name, Panel1, NameLeft, RowY(5), NameWidth);
    MaskEdit6 = NewField(Kind::Name, Panel1, NameLeft, RowY(6), NameWidth);
    MaskEdit7 = NewField(Kind::Name, Panel1, NameLeft, RowY(7), NameWidth);
    MaskEdit8 = NewField(Kind::Name, Panel1, NameLeft, RowY(8), NameWidth);
    MaskEdit9 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(1), FrequencyWidth);
    // Channel 2's receive field sits on the dialog itself, over the panel's
    // row-2 place, and comes last in the tab order.
    MaskEdit10 = NewField(Kind::Frequency, this, PanelPlace.x() + RxLeft, PanelPlace.y() + RowY(2),
                          FrequencyWidth);
    MaskEdit11 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(3), FrequencyWidth);
    MaskEdit12 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(4), FrequencyWidth);
    MaskEdit13 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(5), FrequencyWidth);
    MaskEdit14 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(6), FrequencyWidth);
    MaskEdit15 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(7), FrequencyWidth);
    MaskEdit16 = NewField(Kind::Frequency, Panel1, RxLeft, RowY(8), FrequencyWidth);
    MaskEdit17 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(1), FrequencyWidth);
    MaskEdit18 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(2), FrequencyWidth);
    MaskEdit19 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(3), FrequencyWidth);
    MaskEdit20 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(4), FrequencyWidth);
    MaskEdit21 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(5), FrequencyWidth);
    MaskEdit22 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(6), FrequencyWidth);
    MaskEdit23 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(7), FrequencyWidth);
    MaskEdit24 = NewField(Kind::Frequency, Panel1, TxLeft, RowY(8), FrequencyWidth);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(312, 24, 75, 25);
    Button2 = new QPushButton(QStringLiteral("CANCEL"), this);
    Button2->setGeometry(312, 72, 75, 25);
    // Enter on a focused button presses it, as space does.
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(true);

    // OK, CANCEL, the fields in their order, channel 2's receive field last.
    QWidget* previous = Button1;
    // Each call puts next after the previous widget in the tab order and then moves on, so the
    // calls give the order front to back.
    const auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    chain(Button2);
    // Skipping 10 here and adding it after field 24 puts channel 2's receive field at the end of
    // the tab order.
    for (int n = 1; n <= 24; ++n) {
        if (n != 10) {
            chain(field(n));
        }
    }
    chain(MaskEdit10);
    // Focus starts on OK.
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    Timer1.setInterval(1000);
    // The first timeout fills the fields; Timer1Timer then stops the timer, so it fires once per
    // start.
    connect(&Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    Timer1.start();
}

MaskedField* TForm3::field(int n) const {
    // Listed in the numbering the header gives, so n must be 1 .. 24; any other n reads outside
    // the array.
    MaskedField* const fields[] = {
        MaskEdit1,  MaskEdit2,  MaskEdit3,  MaskEdit4,  MaskEdit5,  MaskEdit6,
        MaskEdit7,  MaskEdit8,  MaskEdit9,  MaskEdit10, MaskEdit11, MaskEdit12,
        MaskEdit13, MaskEdit14, MaskEdit15, MaskEdit16, MaskEdit17, MaskEdit18,
        MaskEdit19, MaskEdit20, MaskEdit21, MaskEdit22, MaskEdit23, MaskEdit24,
    };
    return fields[n - 1];
}

void TForm3::Timer1Timer() {
    // With eight channels, the three loops fill fields 1 .. 8, 9 .. 16 and 17 .. 24; channel 3's
    // transmit frequency, for instance, goes to field 2 × 8 + 3 = 19.
    for (int k = 1; k <= ChannelCount; ++k) {
        field(k)->setFieldText(station_.MemoName[k]);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        field(ChannelCount + k)->setFieldText(QString::number(station_.RxFreq[k]));
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        field(2 * ChannelCount + k)->setFieldText(QString::number(station_.TxFreq[k]));
    }
    // Stopping here makes the fill a single shot; after this only Button2Click starts the timer
    // again.
    Timer1.stop();
}

void TForm3::Button1Click() {
    // Names are stored first and frequencies after them. A frequency that fails to parse throws
    // out of this method, leaving the names and any earlier frequencies already stored, the
    // settings unsaved and the dialog still shown.
    for (int k = 1; k <= ChannelCount; ++k) {
        station_.MemoName[k] = field(k)->fieldText();
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        station_.RxFreq[k] = FieldInteger(*field(ChannelCount + k));
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        station_.TxFreq[k] = FieldInteger(*field(2 * ChannelCount + k));
    }
    // Reached only when all receive and transmit fields have parsed.
    station_.SaveSettings(station_.FreqTime);
    hide();
}

void TForm3::Button2Click() {
    // Re-arming a timer that still runs leaves its period as it is.
    if (!Timer1.isActive()) {
        // The fields are refilled from the station state a second later, which discards whatever
        // was typed since the last fill.
        Timer1.start();
    }
    hide();
}
