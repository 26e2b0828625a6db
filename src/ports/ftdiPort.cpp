// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ftdiPort.h"

#include "ports/ftdiAdapters.h"
#include "ports/ftdiMessages.h"
#include "ports/portOpenError.h"
#include "ports/portPhrases.h"
#include "radio/systemError.h"
#include "radio/wiring.h"

#include <QStringList>
#include <array>
#include <bit>
#include <cerrno>
#include <ftdi.h>
#include <libusb.h>
#include <vector>

namespace {

const QString serialNamePrefix = QStringLiteral("ftdi:");

// The adapter's pins as their boards print them, and the radio's line on
// each (the data-register bit of the same number):
//
//   pin  FT232R  FT232H, FT2232  direction  line
//   D0   TXD     AD0             out        synthesizer frame
//   D1   RXD     AD1             out        synthesizer clock
//   D2   RTS     AD2             out        synthesizer data, inverted
//   D3   CTS     AD3             out        not connected, always written low
//   D4   DTR     AD4             out        transmit key
//   D5   DSR     AD5             in         not connected
//   D6   DCD     AD6             in         not connected
//   D7   RI      AD7             in         busy, busy while low
constexpr std::size_t pinCount = 8;
constexpr uint8_t outputPins = 0x1F;
constexpr uint8_t busyPin = 1u << 7;

std::array<const char*, pinCount> pinNames(uint16_t product) {
    if (product == ftdiUsb::ft232rProduct) {
        return {"TXD", "RXD", "RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    }
    return {"AD0", "AD1", "AD2", "AD3", "AD4", "AD5", "AD6", "AD7"};
}

// What ftdi_usb_open_dev returns when it fails, as libftdi1's ftdi.c
// documents each.
namespace ftdiOpenResult {
// libusb_set_configuration failed: a kernel driver or another program has
// the device.
constexpr int configurationRefused = -3;
// libusb_open failed; errno holds the system's reason.
constexpr int usbOpenFailed = -4;
// libusb_claim_interface failed: a kernel driver or another program has
// the interface.
constexpr int claimRefused = -5;
// Documented as an invalid context, but also what a refused configuration
// or claim gives when the kernel driver could not be detached for want of
// permission (EPERM).
constexpr int detachNotPermitted = -8;
} // namespace ftdiOpenResult

// ftdi_setdtr: the DTR line asserted, its pin low.
constexpr int dtrAsserted = 1;
// ftdi_set_bitmode: with BITMODE_RESET the pin directions are the chip's own.
constexpr uint8_t noOutputPins = 0x00;

FtdiRefusal refusalOfLibusb(int libusbError) {
    FtdiRefusal refusal;
    switch (libusbError) {
    case LIBUSB_ERROR_ACCESS:
        refusal.cause = FtdiRefusal::NotPermitted;
        refusal.sysErrno = EACCES;
        break;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        refusal.cause = FtdiRefusal::Gone;
        refusal.sysErrno = ENODEV;
        break;
    case LIBUSB_ERROR_BUSY:
        refusal.cause = FtdiRefusal::InUse;
        refusal.sysErrno = EBUSY;
        break;
    default:
        refusal.stage = QStringLiteral("open");
        refusal.library = QString::fromLatin1(libusb_strerror(libusbError));
        break;
    }
    return refusal;
}

// A libftdi call that failed, told with libftdi's words and the system's.
FtdiRefusal libraryRefusal(ftdi_context* context, const char* stage, int sysErrno) {
    FtdiRefusal refusal;
    refusal.stage = QString::fromLatin1(stage);
    refusal.library = QString::fromLatin1(ftdi_get_error_string(context));
    refusal.sysErrno = sysErrno;
    return refusal;
}

// Why ftdi_usb_open_dev failed with result, errno sysErrno after it.
FtdiRefusal refusalOfOpen(ftdi_context* context, const FtdiAdapter& adapter, int result,
                          int sysErrno) {
    if (result == ftdiOpenResult::usbOpenFailed) {
        return refusalOfLibusb(sysErrno == EACCES || sysErrno == EPERM    ? LIBUSB_ERROR_ACCESS
                               : sysErrno == ENODEV || sysErrno == ENOENT ? LIBUSB_ERROR_NO_DEVICE
                                                                          : LIBUSB_ERROR_OTHER);
    }
    FtdiRefusal refusal = libraryRefusal(context, "open", sysErrno);
    if (result == ftdiOpenResult::detachNotPermitted || result == ftdiOpenResult::claimRefused ||
        result == ftdiOpenResult::configurationRefused) {
        // The claim was refused: a kernel driver that stayed, or another
        // program.
        refusal.driver = kernelDriverOf(adapter);
        refusal.cause = refusal.driver.isEmpty() ? FtdiRefusal::InUse : FtdiRefusal::HeldByDriver;
        refusal.sysErrno = result == ftdiOpenResult::detachNotPermitted
                               ? EPERM
                               : (refusal.driver.isEmpty() ? EBUSY : 0);
    }
    return refusal;
}

// An FTDI adapter in bit-bang mode, claimed from start to end.
class FtdiPort : public Port {
public:
    explicit FtdiPort(const QString& serial);
    ~FtdiPort() override = default;
    FtdiPort(const FtdiPort&) = delete;
    FtdiPort& operator=(const FtdiPort&) = delete;

    void writeData(uint8_t value) override;
    void beginBatch() override;
    void endBatch() override;
    uint8_t readStatus() override;
    // No release from a signal handler (Port's default): a write is a USB
    // transfer through libusb, which allocates and takes locks.
    QString description() const override { return place_ + QStringLiteral(" in bit-bang mode"); }
    Pinout pinout() const override { return ftdiPinout(product_); }

private:
    struct Free {
        void operator()(ftdi_context* context) const { ftdi_free(context); }
    };
    // Gives the adapter back: the key held low (DTR asserted, so the pin
    // stays low once it is a serial port's again), the bit mode reset, the
    // interface released and the device closed.
    struct Release {
        void operator()(ftdi_context* context) const {
            ftdi_setdtr(context, dtrAsserted);
            ftdi_set_bitmode(context, noOutputPins, BITMODE_RESET);
            ftdi_usb_close(context);
        }
    };

    void claim(const ListedFtdiAdapter& chosen);
    void send(const uint8_t* bytes, int count);
    [[noreturn]] void lost(const char* what, int sysErrno);

    // Undone in reverse order: release, then free libftdi (and libusb).
    std::unique_ptr<ftdi_context, Free> context_;
    std::unique_ptr<ftdi_context, Release> claimed_;
    QString place_;
    uint16_t product_ = 0;
    bool inBatch_ = false;
    std::vector<uint8_t> batch_;
};

FtdiPort::FtdiPort(const QString& serial) {
    context_.reset(ftdi_new());
    if (!context_) {
        throw PortOpenError(ftdiLibraryFailureText());
    }
    // Held until the adapter is open: libftdi holds the device from then on.
    const FtdiAdapterList adapters(context_->usb_ctx);
    const ListedFtdiAdapter& chosen = adapters.choose(serial);
    if (chosen.openError != 0) {
        throw PortOpenError(ftdiRefusalText(chosen.adapter, refusalOfLibusb(chosen.openError)));
    }
    place_ = ftdiAdapterText(chosen.adapter);
    product_ = chosen.adapter.product;
    claim(chosen);
}

void FtdiPort::claim(const ListedFtdiAdapter& chosen) {
    const FtdiAdapter& adapter = chosen.adapter;
    ftdi_set_interface(context_.get(), INTERFACE_A);
    errno = 0;
    const int opened = ftdi_usb_open_dev(context_.get(), chosen.device);
    const int sysErrno = errno;
    if (opened != 0) {
        throw PortOpenError(
            ftdiRefusalText(adapter, refusalOfOpen(context_.get(), adapter, opened, sysErrno)));
    }
    claimed_.reset(context_.get());
    errno = 0;
    if (ftdi_set_bitmode(context_.get(), outputPins, BITMODE_BITBANG) != 0) {
        throw PortOpenError(ftdiRefusalText(
            adapter, libraryRefusal(context_.get(), "set to bit-bang mode", errno)));
    }
    // In bit-bang mode libftdi asks the chip for four times this rate.
    errno = 0;
    if (ftdi_set_baudrate(context_.get(), ftdiBitBangRate) != 0) {
        throw PortOpenError(ftdiRefusalText(
            adapter, libraryRefusal(context_.get(), "set the bit-bang rate of", errno)));
    }
}

void FtdiPort::lost(const char* what, int sysErrno) {
    QString text = QStringLiteral("unable to %1 %2").arg(QLatin1String(what), place_);
    text += QStringLiteral(": %1").arg(
        sysErrno != 0 ? systemError(sysErrno)
                      : QString::fromLatin1(ftdi_get_error_string(context_.get())));
    throw PortFailure(text);
}

void FtdiPort::send(const uint8_t* bytes, int count) {
    errno = 0;
    // One call, one bulk transfer: libftdi cuts only at 4096 bytes.
    if (ftdi_write_data(context_.get(), bytes, count) != count) {
        lost("write to", errno);
    }
}

void FtdiPort::writeData(uint8_t value) {
    if (inBatch_) {
        batch_.push_back(value);
        return;
    }
    send(&value, 1);
}

void FtdiPort::beginBatch() {
    batch_.clear();
    inBatch_ = true;
}

void FtdiPort::endBatch() {
    inBatch_ = false;
    // Sent from where they were collected; kept room serves the next load.
    if (!batch_.empty()) {
        send(batch_.data(), static_cast<int>(batch_.size()));
    }
    batch_.clear();
}

uint8_t FtdiPort::readStatus() {
    unsigned char pins = 0;
    errno = 0;
    if (ftdi_read_pins(context_.get(), &pins) != 0) {
        lost("read from", errno);
    }
    // The parallel port's status bit 7 is set while its busy pin is low.
    return (pins & busyPin) != 0 ? 0x00 : wiring::statusBusy;
}

} // namespace

bool isFtdiPortName(const QString& name) {
    return name == QLatin1String("ftdi") || name.startsWith(serialNamePrefix);
}

std::unique_ptr<Port> openFtdiPort(const QString& name) {
    const QString serial = name.mid(serialNamePrefix.size());
    if (name != QLatin1String("ftdi") && serial.isEmpty()) {
        throw PortOpenError(ftdiNoSerialText());
    }
    return std::make_unique<FtdiPort>(serial);
}

Pinout ftdiPinout(uint16_t product) {
    const std::array<const char*, pinCount> names = pinNames(product);
    auto line = [&names](uint8_t bit) {
        const int number = std::countr_zero(bit);
        return Pinout::Line{QStringLiteral("D%1").arg(number),
                            QString::fromLatin1(names[static_cast<std::size_t>(number)])};
    };
    QStringList outputs;
    for (std::size_t number = 0; number < pinCount; ++number) {
        if ((outputPins & (1u << number)) != 0) {
            outputs << QString::fromLatin1(names[number]);
        }
    }
    return Pinout{line(wiring::frame),
                  line(wiring::clock),
                  line(wiring::dataInverted),
                  line(wiring::transmitKey),
                  line(busyPin),
                  QString(),
                  QString(),
                  listed(outputs) + QStringLiteral(" (D0 to D4)"),
                  QStringLiteral("GND")};
}
