// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct libusb_context;
struct libusb_device;

// The USB ids of FTDI's chips: one vendor, one product id for each family,
// the chips of a family told apart by their release (bcdDevice).
namespace ftdiUsb {
constexpr uint16_t vendor = 0x0403;
constexpr uint16_t ft232rProduct = 0x6001; // also the FT245R and the older FT232BM, FT232AM
constexpr uint16_t ft2232Product = 0x6010; // the FT2232D and the FT2232H
constexpr uint16_t ft4232hProduct = 0x6011;
constexpr uint16_t ft232hProduct = 0x6014;
constexpr uint16_t ftXProduct = 0x6015;
constexpr uint16_t ft232amRelease = 0x0200;
constexpr uint16_t ft232bmRelease = 0x0400;
constexpr uint16_t ft2232hRelease = 0x0700;
} // namespace ftdiUsb

// What the program found of an FTDI adapter on the bus, to tell the operator.
struct FtdiAdapter {
    uint16_t product = 0; // the USB product id: 0x6001, 0x6014, 0x6010 ...
    uint16_t release = 0; // bcdDevice, which tells the chips of one product id apart
    int bus = 0;
    int address = 0;
    QString serial;        // empty where it could not be read
    QString interfaceName; // its first interface in sysfs, "1-1:1.0"; empty when unknown
};

// "FT232R", "FT232H", "FT2232H" ...; "product 0x6011" for one without a name here.
QString ftdiChipName(uint16_t product, uint16_t release);
// True for the adapters this link drives: FT232R, FT232H, FT2232.
bool ftdiChipDriven(uint16_t product);

// The adapter's device file under usbfs: "/dev/bus/usb/001/002".
QString usbfsNode(const FtdiAdapter& adapter);
// The kernel driver bound to the adapter's first interface ("ftdi_sio");
// empty when none is, or it cannot be told.
QString kernelDriverOf(const FtdiAdapter& adapter);

// An FTDI adapter on the bus, as libusb lists it.
struct ListedFtdiAdapter {
    FtdiAdapter adapter;
    libusb_device* device = nullptr; // held by the list
    int openError = 0;               // libusb's error when its serial could not be read
};

// Every FTDI adapter on the bus, the lowest bus and address first, listed
// by libusb and held while one of them is opened.
class FtdiAdapterList {
public:
    // Throws PortOpenError when libusb cannot list the bus.
    explicit FtdiAdapterList(libusb_context* usb);

    // The driven adapter with that serial number, or the first driven one
    // for an empty serial; throws PortOpenError saying which adapters are
    // there when none is. A driven adapter whose serial could not be read
    // may be the one asked for: it is chosen when no other is, so that what
    // keeps it closed is said first.
    const ListedFtdiAdapter& choose(const QString& serial) const;

private:
    struct FreeDeviceList {
        void operator()(libusb_device** list) const;
    };

    std::unique_ptr<libusb_device*, FreeDeviceList> devices_;
    std::vector<ListedFtdiAdapter> present_;
};
