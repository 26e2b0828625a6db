// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ftdiAdapters.h"

#include "ports/ftdiMessages.h"
#include "ports/portOpenError.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <fcntl.h>
#include <libusb.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The serial driver binds to configuration 1, interface 0.
constexpr unsigned firstInterface = 0;
// ":1.0" is added after the bus-port path. readSerial removes it again with section(':', 0, 0) to
// reach the device's own sysfs directory, so both places rely on the colon that separates device
// from interface.
const QString firstInterfaceSuffix = QStringLiteral(":1.0");
// USB 3.0 allows at most seven ports on the path from the root.
constexpr std::size_t deepestPortPath = 8;
// USB string descriptors hold at most 126 characters.
constexpr int serialCapacity = 128;
// libusb_free_device_list: unreference the devices too.
constexpr int unreferenceDevices = 1;

// "1-1.4:1.0": the bus, then the port on each hub down to the adapter.
QString interfaceNameOf(libusb_device* device, int bus) {
    std::array<uint8_t, deepestPortPath> ports{};
    const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    // A negative libusb error, such as a path longer than the eight slots, and a zero depth both
    // return an empty name. readSerial then skips its sysfs fallback.
    if (depth <= 0) {
        return {};
    }
    QStringList path;
    for (int i = 0; i < depth; ++i) {
        path << QString::number(ports[static_cast<std::size_t>(i)]);
    }
    // Bus 1 with ports {1, 4} gives "1-1" + ".4" = "1-1.4", and then "1-1.4:1.0".
    return QStringLiteral("%1-%2").arg(bus).arg(path.join(QLatin1Char('.'))) + firstInterfaceSuffix;
}

// The serial number from the device itself, else from sysfs, where the
// kernel keeps it readable by anyone; libusb's error when the device could
// not be opened to ask it.
int readSerial(libusb_device* device, const libusb_device_descriptor& descriptor,
               FtdiAdapter& adapter) {
    libusb_device_handle* handle = nullptr;
    // Opening needs access to the device's usbfs node. The result is returned unchanged and
    // becomes openError, which choose() reads to tell a readable adapter from one it could not
    // open.
    const int openError = libusb_open(device, &handle);
    if (openError == 0) {
        unsigned char serial[serialCapacity] = {};
        // An index of 0 means the device has no serial string. A result of 0 or less also leaves
        // serial empty, and so does the sysfs fallback when it fails.
        if (descriptor.iSerialNumber != 0 &&
            libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, serial,
                                               sizeof serial) > 0) {
            adapter.serial = QString::fromLatin1(reinterpret_cast<const char*>(serial));
        }
        // The handle serves only this read. It is closed before the function returns.
        libusb_close(handle);
    } else if (!adapter.interfaceName.isEmpty()) {
        // "1-1.4:1.0" becomes "/sys/bus/usb/devices/1-1.4/serial". trimmed() drops the trailing
        // newline the file holds.
        QFile serial(QStringLiteral("/sys/bus/usb/devices/%1/serial")
                         .arg(adapter.interfaceName.section(QLatin1Char(':'), 0, 0)));
        if (serial.open(QIODevice::ReadOnly)) {
            adapter.serial = QString::fromLatin1(serial.readAll().trimmed());
        }
    }
    // This is non-zero whenever the open failed, even when sysfs supplied the serial. A matching
    // serial can therefore still come with an open error.
    return openError;
}

ListedFtdiAdapter listedAdapter(libusb_device* device, const libusb_device_descriptor& descriptor) {
    ListedFtdiAdapter found;
    found.device = device;
    found.adapter.product = descriptor.idProduct;
    found.adapter.release = descriptor.bcdDevice;
    found.adapter.bus = libusb_get_bus_number(device);
    found.adapter.address = libusb_get_device_address(device);
    // This must come before readSerial, because readSerial's sysfs fallback takes its path from
    // interfaceName.
    found.adapter.interfaceName = interfaceNameOf(device, found.adapter.bus);
    found.openError = readSerial(device, descriptor, found.adapter);
    return found;
}

} // namespace

QString ftdiChipName(uint16_t product, uint16_t release) {
    switch (product) {
    case ftdiUsb::ft232rProduct:
        // Product 0x6001 with release 0x0400 gives "FT232BM", with 0x0200 gives "FT232AM", and
        // with any other release gives "FT232R".
        return release == ftdiUsb::ft232bmRelease   ? QStringLiteral("FT232BM")
               : release == ftdiUsb::ft232amRelease ? QStringLiteral("FT232AM")
                                                    : QStringLiteral("FT232R");
    case ftdiUsb::ft232hProduct:
        return QStringLiteral("FT232H");
    case ftdiUsb::ft2232Product:
        return release == ftdiUsb::ft2232hRelease ? QStringLiteral("FT2232H")
                                                  : QStringLiteral("FT2232D");
    case ftdiUsb::ft4232hProduct:
        return QStringLiteral("FT4232H");
    case ftdiUsb::ftXProduct:
        return QStringLiteral("FT-X");
    default:
        // The id is padded to four lowercase hex digits: 0xA0 gives "product 0x00a0".
        return QStringLiteral("product 0x%1").arg(product, 4, 16, QLatin1Char('0'));
    }
}

// FT4232H and FT-X get a name in ftdiChipName but are not driven, so choose() passes over them.
bool ftdiChipDriven(uint16_t product) {
    return product == ftdiUsb::ft232rProduct || product == ftdiUsb::ft232hProduct ||
           product == ftdiUsb::ft2232Product;
}

// Bus 1, address 2 gives "/dev/bus/usb/001/002": both numbers are padded with zeros to three
// decimal digits.
QString usbfsNode(const FtdiAdapter& adapter) {
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(adapter.bus, 3, 10, QLatin1Char('0'))
        .arg(adapter.address, 3, 10, QLatin1Char('0'));
}

// Asked of usbfs as libusb does.
QString kernelDriverOf(const FtdiAdapter& adapter) {
    // This needs the same access as opening the adapter. When the node cannot be opened the result
    // is empty, exactly as when no driver is bound.
    const int fd = ::open(usbfsNode(adapter).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    usbdevfs_getdriver driver{};
    driver.interface = firstInterface;
    const bool known = ::ioctl(fd, USBDEVFS_GETDRIVER, &driver) == 0;
    ::close(fd);
    const QString name = known ? QString::fromLatin1(driver.driver) : QString();
    // usbfs is libusb's own claim, no kernel driver's.
    return name == QLatin1String("usbfs") ? QString() : name;
}

void FtdiAdapterList::FreeDeviceList::operator()(libusb_device** list) const {
    // The flag drops the list's reference to each device. The device pointers in present_ rely on
    // devices_ holding the list, so the list must outlive any use of a chosen adapter's device.
    libusb_free_device_list(list, unreferenceDevices);
}

FtdiAdapterList::FtdiAdapterList(libusb_context* usb) {
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(usb, &devices);
    // A negative count is a libusb error code. Nothing is owned yet at this point, so throwing
    // here leaks nothing.
    if (count < 0) {
        throw PortOpenError(
            ftdiBusListFailureText(QString::fromLatin1(libusb_strerror(static_cast<int>(count)))));
    }
    // Ownership is taken before the loop, so the list is also freed if building present_ throws.
    devices_.reset(devices);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // A device whose descriptor cannot be read is skipped without a word. Only FTDI's vendor
        // id is kept, and non-driven products stay in the list.
        if (libusb_get_device_descriptor(devices[i], &descriptor) == 0 &&
            descriptor.idVendor == ftdiUsb::vendor) {
            present_.push_back(listedAdapter(devices[i], descriptor));
        }
    }
    // Whatever order libusb lists them in.
    std::sort(present_.begin(), present_.end(),
              [](const ListedFtdiAdapter& a, const ListedFtdiAdapter& b) {
                  // The bus is compared first: (1, 9) sorts before (2, 1).
                  return std::pair(a.adapter.bus, a.adapter.address) <
                         std::pair(b.adapter.bus, b.adapter.address);
              });
}

const ListedFtdiAdapter& FtdiAdapterList::choose(const QString& serial) const {
    const ListedFtdiAdapter* chosen = nullptr;
    const ListedFtdiAdapter* unreadable = nullptr;
    for (const ListedFtdiAdapter& found : present_) {
        if (!ftdiChipDriven(found.adapter.product)) {
            continue;
        }
        // Only the first driven adapter that could not be opened is remembered, in bus and address
        // order.
        if (found.openError != 0 && unreadable == nullptr) {
            unreadable = &found;
        }
        // With an empty serial the first driven adapter is taken even when it could not be opened.
        // Its openError then tells the caller why.
        if (chosen == nullptr && (serial.isEmpty() || found.adapter.serial == serial)) {
            chosen = &found;
        }
    }
    if (chosen == nullptr) {
        // Asked for "B" while the driven adapters are "A" (readable) and one that could not be
        // opened, the one that could not be opened is returned.
        chosen = unreadable;
    }
    if (chosen == nullptr) {
        // Every FTDI adapter goes into the message, driven or not, so ftdiNotFoundText can name
        // those this program does not drive.
        std::vector<FtdiAdapter> adapters;
        for (const ListedFtdiAdapter& found : present_) {
            adapters.push_back(found.adapter);
        }
        throw PortOpenError(ftdiNotFoundText(serial, adapters));
    }
    // The reference points into present_. It is valid only while this list lives.
    return *chosen;
}
