// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ftdiPort.h"

#include "ports/portOpenError.h"
#include "radio/wiring.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftdi.h>
#include <libusb.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// These USB ids decide what is listed and driven here: the vendor filters the bus, and the three
// products are the driven ones.
constexpr uint16_t ftdiVendor = 0x0403;
constexpr uint16_t ft232rProduct = 0x6001; // also the FT245R and the older FT232BM
constexpr uint16_t ft232hProduct = 0x6014;
constexpr uint16_t ft2232Product = 0x6010;

// D0..D4 are outputs: the data-register bits 0 to 4 (bit 3, not connected,
// is always written low). D5 and D6 are inputs nothing drives; D7 is busy.
constexpr uint8_t outputPins = 0x1F;
// Bit 7 of the pin byte that ftdi_read_pins returns; readStatus and ftdiPinout both use it.
constexpr uint8_t busyPin = 1u << 7;

// Bus 1, address 2 gives "/dev/bus/usb/001/002". The node named in the permission message must
// match what libusb opens.
QString usbfsNode(const FtdiAdapter& adapter) {
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(adapter.bus, 3, 10, QLatin1Char('0'))
        .arg(adapter.address, 3, 10, QLatin1Char('0'));
}

// The kernel driver bound to the adapter's first interface ("ftdi_sio"),
// asked of usbfs as libusb does; empty when none is, or it cannot be told.
QString kernelDriverOf(const FtdiAdapter& adapter) {
    // Opening read-write needs the same access as claiming the adapter. When the node cannot be
    // opened, the result is empty, as when no driver is bound.
    const int fd = ::open(usbfsNode(adapter).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    usbdevfs_getdriver driver{};
    // Interface 0 is the one the serial driver binds to.
    driver.interface = 0;
    const bool known = ::ioctl(fd, USBDEVFS_GETDRIVER, &driver) == 0;
    ::close(fd);
    const QString name = known ? QString::fromLatin1(driver.driver) : QString();
    // A claim that libusb holds shows up as "usbfs", which is not a kernel driver to report.
    return name == QLatin1String("usbfs") ? QString() : name;
}

struct FreeDeviceList {
    // The flag 1 also unreferences each device. A Listed's device pointer is usable only while the
    // list is held.
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};

// An FTDI adapter on the bus, as libusb lists it.
struct Listed {
    // The part shown to the operator; the two fields below serve only the choosing and the
    // opening.
    FtdiAdapter adapter;
    libusb_device* device = nullptr; // held by the list
    // Zero when the device opened. Otherwise the libusb error, kept so refusalOfLibusb can explain
    // it once this adapter is chosen.
    int openError = 0;               // libusb's error when its serial could not be read
};

Listed listedAdapter(libusb_device* device, const libusb_device_descriptor& descriptor) {
    Listed found;
    found.device = device;
    found.adapter.product = descriptor.idProduct;
    found.adapter.release = descriptor.bcdDevice;
    found.adapter.bus = libusb_get_bus_number(device);
    found.adapter.address = libusb_get_device_address(device);
    // Eight slots. A negative result, as when the path does not fit, or a depth of 0 leaves
    // interfaceName empty.
    std::array<uint8_t, 8> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    if (depth > 0) {
        QStringList path;
        for (int i = 0; i < depth; ++i) {
            path << QString::number(ports[static_cast<std::size_t>(i)]);
        }
        // Configuration 1, interface 0: where the serial driver binds.
        found.adapter.interfaceName =
            QStringLiteral("%1-%2:1.0").arg(found.adapter.bus).arg(path.join(QLatin1Char('.')));
    }
    // This needs access to the usbfs node. The result is stored even when sysfs later supplies the
    // serial.
    libusb_device_handle* handle = nullptr;
    found.openError = libusb_open(device, &handle);
    if (found.openError == 0) {
        // An index of 0 means no serial string. A result of 0 or less leaves the serial empty.
        unsigned char serial[128] = {};
        if (descriptor.iSerialNumber != 0 &&
            libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, serial,
                                               sizeof serial) > 0) {
            found.adapter.serial = QString::fromLatin1(reinterpret_cast<const char*>(serial));
        }
        libusb_close(handle);
    } else if (!found.adapter.interfaceName.isEmpty()) {
        // The kernel keeps the serial number in sysfs, readable by anyone.
        QFile serial(QStringLiteral("/sys/bus/usb/devices/%1/serial")
                         .arg(found.adapter.interfaceName.section(QLatin1Char(':'), 0, 0)));
        // "1-1.4:1.0" gives "/sys/bus/usb/devices/1-1.4/serial". trimmed() drops the file's
        // newline.
        if (serial.open(QIODevice::ReadOnly)) {
            found.adapter.serial = QString::fromLatin1(serial.readAll().trimmed());
        }
    }
    return found;
}

// Four libusb errors get a cause and a matching errno; Other keeps sysErrno at 0. Any other code
// stays Other, with stage "open" and libusb's own words.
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
    // stage completes "cannot %1 …", as in "set to bit-bang mode". libftdi's error string is read
    // at once, before another call can replace it.
    refusal.stage = QString::fromLatin1(stage);
    refusal.library = QString::fromLatin1(ftdi_get_error_string(context));
    refusal.sysErrno = sysErrno;
    return refusal;
}

// The adapter's pins on its board, D0 to D7.
std::array<const char*, 8> pinNames(uint16_t product) {
    // The FT232R's D0 to D7 carry its serial-port names. Every other product gets AD0 to AD7.
    if (product == ft232rProduct) {
        return {"TXD", "RXD", "RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    }
    return {"AD0", "AD1", "AD2", "AD3", "AD4", "AD5", "AD6", "AD7"};
}

// An FTDI adapter in bit-bang mode, claimed from start to end.
class FtdiPort : public Port {
public:
    // Throws PortOpenError when no adapter can be chosen, opened, set to bit-bang mode or given
    // its rate. Once constructed, the adapter stays claimed until the object is destroyed.
    explicit FtdiPort(const QString& serial);
    // The members' deleters do all the giving back: claimed_ first, then context_.
    ~FtdiPort() override = default;
    FtdiPort(const FtdiPort&) = delete;
    FtdiPort& operator=(const FtdiPort&) = delete;

    void writeData(uint8_t value) override;
    void beginRun() override;
    void endRun() override;
    uint8_t readStatus() override;
    // place_ is the ftdiAdapterText of the adapter opened.
    QString description() const override { return place_ + QStringLiteral(" in bit-bang mode"); }
    // product_ picks the pin names: TXD… for an FT232R, AD0… otherwise.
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
            // Each of the three calls runs whatever its result; a deleter has no way to report
            // failure.
            ftdi_setdtr(context, 1);
            ftdi_set_bitmode(context, 0x00, BITMODE_RESET);
            ftdi_usb_close(context);
        }
    };

    void send(const uint8_t* bytes, int count);
    // Always throws PortFailure, so callers need no return path after it.
    [[noreturn]] void lost(const char* what, int sysErrno);

    // Undone in reverse order: release, then free libftdi (and libusb).
    std::unique_ptr<ftdi_context, Free> context_;
    // This shares context_'s pointer but runs only Release. It is set once the device is open, so
    // nothing is released when the open itself failed.
    std::unique_ptr<ftdi_context, Release> claimed_;
    QString place_;
    uint16_t product_ = 0;
    // While true, writeData collects bytes in run_ instead of sending them.
    bool inRun_ = false;
    // The collected bytes, sent in one transfer by endRun.
    std::vector<uint8_t> run_;
};

FtdiPort::FtdiPort(const QString& serial) {
    context_.reset(ftdi_new());
    // ftdi_new returns null when libftdi or its libusb context cannot start.
    if (!context_) {
        throw PortOpenError(QStringLiteral("cannot drive an FTDI adapter: libftdi cannot start "
                                           "(libusb finds no USB here). %1.")
                                .arg(simulatedRadioHint()));
    }
    libusb_device** devices = nullptr;
    // The bus is listed through libftdi's own libusb context, so the device chosen belongs to the
    // context that opens it.
    const ssize_t count = libusb_get_device_list(context_->usb_ctx, &devices);
    if (count < 0) {
        throw PortOpenError(QStringLiteral("cannot drive an FTDI adapter: libusb cannot list the "
                                           "USB devices (%1). %2.")
                                .arg(QString::fromLatin1(libusb_strerror(static_cast<int>(count))),
                                     simulatedRadioHint()));
    }
    // This lives until the constructor returns. chosen->device must be opened before then.
    const std::unique_ptr<libusb_device*, FreeDeviceList> list(devices);

    std::vector<Listed> present;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(devices[i], &descriptor) == 0 &&
            descriptor.idVendor == ftdiVendor) {
            present.push_back(listedAdapter(devices[i], descriptor));
        }
    }
    // The first is the one at the lowest bus and address, whatever order
    // libusb lists them in.
    std::sort(present.begin(), present.end(), [](const Listed& a, const Listed& b) {
        return std::pair(a.adapter.bus, a.adapter.address) <
               std::pair(b.adapter.bus, b.adapter.address);
    });
    // Example: asked for "B" while the driven adapters are "A" (readable) and one that could not
    // be opened, chosen stays null and the unreadable one is taken below.
    const Listed* chosen = nullptr;
    const Listed* unreadable = nullptr; // a driven adapter whose serial could not be read
    for (const Listed& found : present) {
        if (!ftdiChipDriven(found.adapter.product)) {
            continue;
        }
        if (found.openError != 0 && unreadable == nullptr) {
            unreadable = &found;
        }
        // With an empty serial the first driven adapter in bus order is chosen even when it could
        // not be opened. It is then caught by the openError check below.
        if (chosen == nullptr && (serial.isEmpty() || found.adapter.serial == serial)) {
            chosen = &found;
        }
    }
    if (chosen == nullptr && unreadable != nullptr) {
        // It may be the one asked for: what keeps it closed comes first.
        chosen = unreadable;
    }
    if (chosen == nullptr) {
        std::vector<FtdiAdapter> adapters;
        // Every FTDI adapter is listed, driven or not, so the message can name those this program
        // does not drive.
        adapters.reserve(present.size());
        for (const Listed& found : present) {
            adapters.push_back(found.adapter);
        }
        throw PortOpenError(ftdiNotFoundText(serial, adapters));
    }
    const FtdiAdapter& adapter = chosen->adapter;
    // An adapter libusb could not open is refused here, with the reason from refusalOfLibusb.
    // libftdi is not tried on it.
    if (chosen->openError != 0) {
        throw PortOpenError(ftdiRefusalText(adapter, refusalOfLibusb(chosen->openError)));
    }
    place_ = ftdiAdapterText(adapter);
    product_ = adapter.product;

    // This must precede the open, which claims the interface set here.
    ftdi_set_interface(context_.get(), INTERFACE_A);
    // errno is cleared so a stale value is not reported as the cause. It is copied at once,
    // because later calls such as kernelDriverOf may change it.
    errno = 0;
    const int opened = ftdi_usb_open_dev(context_.get(), chosen->device);
    const int sysErrno = errno;
    if (opened != 0) {
        FtdiRefusal refusal = libraryRefusal(context_.get(), "open", sysErrno);
        // For -4 the cause is taken from errno. EACCES or EPERM read as access denied, ENODEV or
        // ENOENT as gone, and anything else goes to refusalOfLibusb's default, with libusb's words
        // for an unspecified error.
        if (opened == -4) {
            refusal =
                refusalOfLibusb(sysErrno == EACCES || sysErrno == EPERM    ? LIBUSB_ERROR_ACCESS
                                : sysErrno == ENODEV || sysErrno == ENOENT ? LIBUSB_ERROR_NO_DEVICE
                                                                           : LIBUSB_ERROR_OTHER);
        } else if (opened == -8 || opened == -5 || opened == -3) {
            // The claim was refused: a kernel driver that stayed, or another
            // program. libftdi says -8 where the driver refused with EPERM.
            refusal.driver = kernelDriverOf(adapter);
            // A kernel driver still bound makes it HeldByDriver. Otherwise another program is
            // assumed, as InUse.
            refusal.cause =
                refusal.driver.isEmpty() ? FtdiRefusal::InUse : FtdiRefusal::HeldByDriver;
            // For -5 with "ftdi_sio" bound: HeldByDriver and sysErrno 0, so no errno is shown. For
            // -3 with no driver: InUse and EBUSY. For -8: EPERM either way.
            refusal.sysErrno = opened == -8 ? EPERM : (refusal.driver.isEmpty() ? EBUSY : 0);
        }
        throw PortOpenError(ftdiRefusalText(adapter, refusal));
    }
    // claimed_ is declared after context_, so it is destroyed first. If a later step throws, the
    // adapter is released before libftdi is freed.
    claimed_.reset(context_.get());
    errno = 0;
    // outputPins is the direction mask: D0 to D4 drive and D5 to D7 read.
    if (ftdi_set_bitmode(context_.get(), outputPins, BITMODE_BITBANG) != 0) {
        throw PortOpenError(ftdiRefusalText(
            adapter, libraryRefusal(context_.get(), "set to bit-bang mode", errno)));
    }
    // In bit-bang mode libftdi asks the chip for four times this rate.
    errno = 0;
    // ftdiBitBangRate is the rate the caller means; libftdi multiplies it for the chip.
    if (ftdi_set_baudrate(context_.get(), ftdiBitBangRate) != 0) {
        throw PortOpenError(ftdiRefusalText(
            adapter, libraryRefusal(context_.get(), "set the bit-bang rate of", errno)));
    }
}

void FtdiPort::lost(const char* what, int sysErrno) {
    // For example "unable to write to FTDI FT232H adapter (USB bus 1 device 3): " followed by the
    // reason.
    QString text = QStringLiteral("unable to %1 %2").arg(QLatin1String(what), place_);
    // The system's errno is preferred. When it is 0, libftdi's last error string is used.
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
    // Inside a run the byte is only stored; its order among the run's bytes is kept.
    if (inRun_) {
        run_.push_back(value);
        return;
    }
    // Outside a run each byte goes out as its own single-byte transfer.
    send(&value, 1);
}

void FtdiPort::beginRun() {
    // Bytes left over from an earlier run are dropped.
    run_.clear();
    inRun_ = true;
}

void FtdiPort::endRun() {
    // The flag is cleared before sending, so the port leaves run mode even if send throws.
    inRun_ = false;
    // Sent from where they were collected; kept room serves the next load.
    if (!run_.empty()) {
        send(run_.data(), static_cast<int>(run_.size()));
    }
    // clear() keeps the vector's capacity, so the next run does not allocate again.
    run_.clear();
}

uint8_t FtdiPort::readStatus() {
    unsigned char pins = 0;
    errno = 0;
    // ftdi_read_pins returns the pins' present levels, D0 to D7 as bits 0 to 7.
    if (ftdi_read_pins(context_.get(), &pins) != 0) {
        lost("read from", errno);
    }
    // The parallel port's status bit 7 is set while its busy pin is low.
    return (pins & busyPin) != 0 ? 0x00 : wiring::statusBusy;
}

} // namespace

bool isFtdiPortName(const QString& name) {
    // True for "ftdi" and for "ftdi:" with anything after it, an empty rest included; "ftdix" is
    // false.
    return name == QLatin1String("ftdi") || name.startsWith(QLatin1String("ftdi:"));
}

std::unique_ptr<Port> openFtdiPort(const QString& name) {
    // Drops the five characters of "ftdi:". For "ftdi" itself this gives an empty serial, which
    // means the first driven adapter.
    const QString serial = name.mid(5);
    // "ftdi:" with nothing after it is refused here, so an empty serial always comes from plain
    // "ftdi".
    if (name != QLatin1String("ftdi") && serial.isEmpty()) {
        throw PortOpenError(QStringLiteral("--port=ftdi: names no adapter: give its serial number "
                                           "after the colon (--port=ftdi:A50285BI), or "
                                           "--port=ftdi for the first FTDI adapter found"));
    }
    return std::make_unique<FtdiPort>(serial);
}

QString ftdiChipName(uint16_t product, uint16_t release) {
    switch (product) {
    case ft232rProduct:
        // Product 0x6001 with release 0x0400 gives "FT232BM", with 0x0200 "FT232AM", and otherwise
        // "FT232R".
        return release == 0x0400   ? QStringLiteral("FT232BM")
               : release == 0x0200 ? QStringLiteral("FT232AM")
                                   : QStringLiteral("FT232R");
    case ft232hProduct:
        return QStringLiteral("FT232H");
    case ft2232Product:
        return release == 0x0700 ? QStringLiteral("FT2232H") : QStringLiteral("FT2232D");
    case 0x6011:
        return QStringLiteral("FT4232H");
    case 0x6015:
        return QStringLiteral("FT-X");
    default:
        // The id is padded to four lowercase hex digits: 0xA0 gives "product 0x00a0".
        return QStringLiteral("product 0x%1").arg(product, 4, 16, QLatin1Char('0'));
    }
}

bool ftdiChipDriven(uint16_t product) {
    // Only these three ids are driven. 0x6011 and 0x6015 are named above but refused.
    return product == ft232rProduct || product == ft232hProduct || product == ft2232Product;
}

QString ftdiAdapterText(const FtdiAdapter& adapter) {
    QString text =
        QStringLiteral("FTDI %1 adapter").arg(ftdiChipName(adapter.product, adapter.release));
    if (!adapter.serial.isEmpty()) {
        text += QLatin1Char(' ') + adapter.serial;
    }
    return text + QStringLiteral(" (USB bus %1 device %2)").arg(adapter.bus).arg(adapter.address);
}

Pinout ftdiPinout(uint16_t product) {
    const std::array<const char*, 8> names = pinNames(product);
    auto line = [&names](uint8_t bit) {
        // Each mask is named by its lowest set bit: busyPin 0x80 gives 7, so "D7" and, on an
        // FT232R, "RI".
        const int number = std::countr_zero(bit);
        return Pinout::Line{QStringLiteral("D%1").arg(number),
                            QString::fromLatin1(names[static_cast<std::size_t>(number)])};
    };
    QStringList outputs;
    // outputPins 0x1F selects bits 0 to 4. On an FT232R this lists TXD, RXD, RTS, CTS and DTR.
    for (int number = 0; number < 8; ++number) {
        if ((outputPins & (1u << number)) != 0) {
            outputs << QString::fromLatin1(names[static_cast<std::size_t>(number)]);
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

QString ftdiNotFoundText(const QString& serial, const std::vector<FtdiAdapter>& present) {
    QStringList driven;
    QStringList others;
    for (const FtdiAdapter& adapter : present) {
        (ftdiChipDriven(adapter.product) ? driven : others) << ftdiAdapterText(adapter);
    }
    const QString supported = QStringLiteral("an FT232R (0403:6001), FT232H (0403:6014) or "
                                             "FT2232 (0403:6010) adapter");
    QString text;
    // A serial was asked for and driven adapters exist, so none carried it. Only the driven ones
    // are offered.
    if (!serial.isEmpty() && !driven.isEmpty()) {
        text = QStringLiteral("no FTDI adapter with the serial number %1: the FTDI adapters here "
                              "are %2. Name one of them (--port=ftdi:SERIAL), or --port=ftdi "
                              "for the first")
                   .arg(serial, listed(driven));
    } else if (serial.isEmpty() && present.empty()) {
        text = QStringLiteral("no FTDI adapter found: no USB device with FTDI's vendor id 0403 "
                              "is plugged in (lsusb lists them). Plug in %1")
                   .arg(supported);
    } else if (present.empty()) {
        text = QStringLiteral("no FTDI adapter with the serial number %1: no USB device with "
                              "FTDI's vendor id 0403 is plugged in (lsusb lists them). Plug in %2")
                   .arg(serial, supported);
    } else {
        // Adapters are present but none matched as driven. "is" or "are" follows how many others
        // there are.
        text =
            QStringLiteral("no FTDI adapter%1 that this program drives: %2 %3 here, but "
                           "only %4 has the bit-bang mode this link uses")
                .arg(serial.isEmpty() ? QString() : QStringLiteral(" ") + serial, listed(others),
                     others.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), supported);
    }
    // Every one of the four texts ends with both hints.
    return text + QStringLiteral("; %1. %2").arg(simulatedRadioHint(), portAccessHint());
}

QString ftdiRefusalText(const FtdiAdapter& adapter, const FtdiRefusal& refusal) {
    const QString where = ftdiAdapterText(adapter);
    const QString node = usbfsNode(adapter);
    switch (refusal.cause) {
    // The usbfs node is named so its permissions can be checked.
    case FtdiRefusal::NotPermitted:
        return QStringLiteral("cannot open %1: permission denied on %2. The package's udev rule "
                              "gives FTDI adapters to the user logged in at the machine and to "
                              "the group plugdev: install the package, or add your user to "
                              "plugdev (sudo usermod -aG plugdev $USER, then log out and in "
                              "again); then unplug the adapter and plug it in again.")
                   .arg(where, node) +
               refusedEvenToRoot() + QLatin1Char(' ') + portAccessHint();
    // A sysErrno of 0 is reported as ENODEV.
    case FtdiRefusal::Gone:
        return QStringLiteral("cannot open %1: the adapter went away (%2). Plug it in again and "
                              "start again. %3")
            .arg(where, systemError(refusal.sysErrno != 0 ? refusal.sysErrno : ENODEV),
                 portAccessHint());
    case FtdiRefusal::HeldByDriver: {
        QString text = QStringLiteral("cannot claim %1: the kernel's driver %2 holds it (as a "
                                      "serial port, /dev/ttyUSBn) and could not be detached "
                                      "from it")
                           .arg(where, refusal.driver);
        // Left out when sysErrno is 0, as when a driver was found on a claim libftdi did not
        // report as EPERM.
        if (refusal.sysErrno != 0) {
            text += QStringLiteral(" (%1)").arg(systemError(refusal.sysErrno));
        }
        // The adapter's own interface name goes into the command when known. Otherwise the
        // operator is told where to find it.
        const QString unbind =
            adapter.interfaceName.isEmpty()
                ? QStringLiteral("echo -n BUS-PORT:1.0 | sudo tee /sys/bus/usb/drivers/%1/unbind, "
                                 "with the adapter's name from ls /sys/bus/usb/drivers/%1")
                      .arg(refusal.driver)
                : QStringLiteral("echo -n %1 | sudo tee /sys/bus/usb/drivers/%2/unbind")
                      .arg(adapter.interfaceName, refusal.driver);
        return text + QStringLiteral(". Unbind it (%1) or unload it (sudo modprobe -r %2), then "
                                     "start again. %3")
                          .arg(unbind, refusal.driver, portAccessHint());
    }
    // A sysErrno of 0 is reported as EBUSY.
    case FtdiRefusal::InUse:
        return QStringLiteral("cannot claim %1: another program holds the adapter (%2). End it "
                              "and start again. %3")
            .arg(where, systemError(refusal.sysErrno != 0 ? refusal.sysErrno : EBUSY),
                 portAccessHint());
    case FtdiRefusal::Other:
        break;
    }
    // Other, and any cause not handled above, gets this text. An empty stage reads as "open".
    QString text = QStringLiteral("cannot %1 %2: %3")
                       .arg(refusal.stage.isEmpty() ? QStringLiteral("open") : refusal.stage, where,
                            refusal.library);
    if (refusal.sysErrno != 0) {
        text += QStringLiteral(" (%1)").arg(systemError(refusal.sysErrno));
    }
    return text + QStringLiteral(". Unplug the adapter, plug it in again and start again. ") +
           portAccessHint();
}
