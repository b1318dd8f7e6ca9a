/*
 * Emulates USB devices for libusb tests by answering usbfs ioctls from a umockdev testbed. Each
 * Device adds a sysfs record and descriptor blob to the testbed, attaches an ioctl handler to its
 * node, and replaces the node with a FIFO so that poll() follows completed URBs. A submitted URB
 * finishes at once on endpoint 0 or bulk OUT. On bulk IN it waits until a packet-handler answer
 * pairs with it. Finished URBs wait in a per-client queue until reaped. Each ioctl whose argument
 * resolves ends with Service, which pairs answers with waiting IN URBs and updates the FIFO.
 */
#include "usb/UmockdevBus.h"

#include <umockdev.h>
// clang-format off
#include <sys/ioctl.h>  // before linux/usbdevice_fs.h, which uses its _IOR
#include <linux/usbdevice_fs.h>
// clang-format on
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>

#include "common/UsbDescriptorBuilder.h"
#include "export/UsbPacket.h"

namespace lexaport::test {

namespace {

constexpr std::uint8_t kMsOs20VendorCode = 0x20;
constexpr std::uint8_t kMsOs10VendorCode = 0x21;
// Reported by USBDEVFS_GETDRIVER while driverBound_ is set.
constexpr const char* kDriverName = "lexaport-test";

// Two uppercase hex digits per byte with no separator, so {0x12, 0x01} gives "1201"; used for the
// node contents and the H: descriptors attribute.
std::string Hex(const UsbBytes& bytes) {
  std::string text;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text;
}

// A string descriptor (type 3) with each character as a UTF-16LE unit whose high byte is zero;
// bLength counts the two header bytes too, so "Lexaport Test" (13 characters) gives 28 bytes.
UsbBytes StringDescriptor(const std::string& text) {
  UsbBytes out = {static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

}  // namespace

// One emulated device, owning its testbed record, ioctl handler object, FIFO pair and all URB
// state; handler callbacks run on umockdev's worker thread, so the test thread only reads the
// atomic stats and claimed.
class UmockdevBus::Device {
 public:
  Device(UMockdevTestbed* testbed, std::size_t index, EmulatedDevice spec) : spec_(std::move(spec)) {
    driverBound_ = spec_.kernelDriverBound;
    // Address 2 + index, so device 0 is node 001/002, sysfs path usb1/1-1 and char device 189:1;
    // port and minor are address - 1.
    const int address = static_cast<int>(index) + 2;
    const std::uint16_t vid = spec_.id.vendor, pid = spec_.id.product;
    // bcdUSB is 0x0210 for MS OS 2.0 devices and 0x0200 otherwise, since MS OS 2.0 is announced
    // through the BOS descriptor, which belongs to USB 2.1 and later.
    const std::uint8_t bcdUsbLow = spec_.declares == EmulatedDevice::Declares::kMsOs20 ? 0x10 : 0x00;
    // Device descriptor (18 bytes, max packet 64, string indexes 1 to 3 as served by Control)
    // followed by the 32-byte configuration: 9 + 9 for configuration and interface, 7 + 7 for the
    // two bulk endpoints; Control splits this blob at byte 18.
    descriptors_ = {18, 1, bcdUsbLow, 0x02, 0, 0, 0, 64, static_cast<std::uint8_t>(vid), static_cast<std::uint8_t>(vid >> 8),
                    static_cast<std::uint8_t>(pid), static_cast<std::uint8_t>(pid >> 8), 0x00, 0x01, 1, 2, 3, 1,
                    9, 2, 32, 0, 1, 1, 0, 0x80, 50,              // configuration 1, one interface
                    9, 4, 0, 0, 2, 0xFF, 0, 0, 0,                // interface 0: vendor-specific
                    7, 5, kUsbOutEndpoint, 2, 0x00, 0x02, 0,     // bulk OUT, 512 bytes
                    7, 5, kUsbInEndpoint, 2, 0x00, 0x02, 0};     // bulk IN, 512 bytes
    // Built once so that the size the BOS reply reports matches the bytes the vendor request
    // returns.
    msOs20Set_ = MsOs20Set(kWriterInterfaceGuid);
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", address);
    node_ = node;
    char record[1024];
    // The umockdev record: P is the sysfs path, N the node and its contents, E udev properties, A
    // sysfs attributes whose escaped \n is their trailing newline.
    std::snprintf(record, sizeof record,
                  "P: /devices/pci0000:00/0000:00:14.0/usb1/1-%d\n"
                  "N: bus/usb/001/%03d=%s\n"
                  "E: DEVNAME=%s\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: SUBSYSTEM=usb\n"
                  "E: BUSNUM=001\nE: DEVNUM=%03d\n"
                  "A: busnum=1\\n\nA: devnum=%d\\n\nA: speed=480\\n\nA: dev=189:%d\\n\n"
                  "A: bConfigurationValue=1\\n\nA: idVendor=%04x\\n\nA: idProduct=%04x\\n\n"
                  "A: serial=%s\\n\n",
                  address - 1, address, Hex(descriptors_).c_str(), node, address, address, address - 1, vid, pid,
                  spec_.serial.c_str());
    // The descriptors go in as a binary H: attribute after the formatted record.
    const std::string text = std::string(record) + "H: descriptors=" + Hex(descriptors_) + "\n";
    GError* error = nullptr;
    // A failure to add the record or attach the handler throws, so the Device is never constructed
    // half-registered.
    if (!umockdev_testbed_add_from_string(testbed, text.c_str(), &error)) {
      throw std::runtime_error(std::string("umockdev_testbed_add_from_string: ") + error->message);
    }
    handler_ = umockdev_ioctl_base_new();
    // The handler object forwards each ioctl on this node to OnIoctl with this Device as user
    // data.
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
    if (!umockdev_testbed_attach_ioctl(testbed, node_.c_str(), handler_, &error)) {
      throw std::runtime_error(std::string("umockdev_testbed_attach_ioctl: ") + error->message);
    }
    gchar* root = umockdev_testbed_get_root_dir(testbed);
    const std::string path = std::string(root) + node_;
    g_free(root);
    // The file umockdev created for the node is replaced by a FIFO at the same path, so polling
    // the node polls the FIFO.
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path);
    // The read end opens first: a non-blocking open of a FIFO for writing fails with ENXIO while
    // no reader has it open.
    fifoRead_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    fifoWrite_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    char fill[4096] = {};
    // Writes until the pipe is full and write fails with EAGAIN, so the node starts out not
    // writable, with nothing to reap.
    while (write(fifoWrite_, fill, sizeof fill) > 0) {
    }
  }

  // Gives back the client and data references of every URB still waiting or unreaped before the
  // handler and the FIFO ends are released.
  ~Device() {
    for (Urb& urb : pendingIn_) Drop(urb);
    for (auto& [client, queue] : done_) {
      for (Urb& urb : queue) Drop(urb);
    }
    g_object_unref(handler_);
    if (fifoRead_ >= 0) close(fifoRead_);
    if (fifoWrite_ >= 0) close(fifoWrite_);
  }

  // Bumped on the worker thread, read by tests through UmockdevBus::Stats.
  EmulatedDeviceStats stats;
  // Set by a successful CLAIMINTERFACE and cleared by RELEASEINTERFACE; while set,
  // USBDEVFS_CONNECT is refused.
  std::atomic<bool> claimed{false};

 private:
  // A submitted URB held across ioctls: one reference on the submitting client and one on the
  // resolved URB data, both taken in SUBMITURB and given back by Drop.
  struct Urb {
    UMockdevIoctlClient* client;
    UMockdevIoctlData* data;
  };

  // Returning TRUE tells umockdev that this ioctl was answered here.
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<Device*>(self)->Handle(client);
  }

  static void Drop(Urb urb) {
    g_object_unref(urb.data);
    g_object_unref(urb.client);
  }

  // The node polls writable exactly while a URB waits to be reaped.
  void UpdatePoll() {
    // POLLOUT is wanted while any client has a finished URB.
    bool want = false;
    for (auto& [client, queue] : done_) want = want || !queue.empty();
    char junk[4096] = {};
    if (want && !readable_) {
      // Draining one 4096-byte block frees room in the full pipe, making it writable; readable_
      // records that the block is out so it can be put back later.
      readable_ = read(fifoRead_, junk, sizeof junk) == static_cast<ssize_t>(sizeof junk);
    } else if (!want && readable_) {
      // Refills the block; readable_ stays true if the write came up short, so the refill is tried
      // again on the next update.
      readable_ = write(fifoWrite_, junk, sizeof junk) != static_cast<ssize_t>(sizeof junk);
    }
  }

  // Finished URBs queue per client, so each open handle reaps only its own URBs, in completion
  // order.
  void Complete(Urb urb) { done_[urb.client].push_back(urb); }

  // Hands waiting answers to waiting IN URBs (or the stall, while the endpoint is halted).
  void Service() {
    // Waiting IN URBs at the head whose client has gone are released first, so no answer is spent
    // on them.
    while (!pendingIn_.empty() && !umockdev_ioctl_client_get_connected(pendingIn_.front().client)) {
      Drop(pendingIn_.front());
      pendingIn_.pop_front();
    }
    // While the IN endpoint is halted, every waiting IN URB fails with -EPIPE; answers stay queued
    // until CLEAR_HALT lifts the halt.
    while (inHalted_ && !pendingIn_.empty()) {
      Urb urb = pendingIn_.front();
      pendingIn_.pop_front();
      auto* u = reinterpret_cast<usbdevfs_urb*>(urb.data->data);
      u->status = -EPIPE;
      u->actual_length = 0;
      Complete(urb);
    }
    // Answers pair with IN URBs in arrival order. An answer longer than the buffer is cut and
    // flagged -EOVERFLOW: 600 bytes into a 512-byte buffer copies 512, and the other 88 are lost.
    while (!pendingIn_.empty() && !answers_.empty()) {
      Urb urb = pendingIn_.front();
      pendingIn_.pop_front();
      UsbBytes answer = std::move(answers_.front());
      answers_.pop_front();
      auto* u = reinterpret_cast<usbdevfs_urb*>(urb.data->data);
      const std::size_t count = std::min<std::size_t>(answer.size(), static_cast<std::size_t>(u->buffer_length));
      if (count > 0) std::memcpy(u->buffer, answer.data(), count);
      u->actual_length = static_cast<int>(count);
      u->status = answer.size() > count ? -EOVERFLOW : 0;
      Complete(urb);
    }
    UpdatePoll();
  }

  // Every OUT packet is counted, even on a device without a handler, which never answers.
  void Out(const std::uint8_t* bytes, std::size_t length) {
    ++stats.outPackets;
    if (!spec_.handler) return;
    platform::PacketAnswer answer = spec_.handler(bytes, length);
    // The stalled packet still reaches the handler; only its answer is thrown away. With stallInAt
    // 3, the third packet is handled, then IN halts; stallInAt 0 never matches because the count
    // is at least 1 here.
    if (stats.outPackets == spec_.stallInAt) {
      inHalted_ = true;
      return;
    }
    // A disconnect fails waiting IN URBs with -ESHUTDOWN and drops unsent answers, and it lasts:
    // later submits and claims fail with ENODEV.
    if (answer.disconnect) {
      disconnected_ = true;
      answers_.clear();
      for (Urb& urb : pendingIn_) {
        auto* u = reinterpret_cast<usbdevfs_urb*>(urb.data->data);
        u->status = -ESHUTDOWN;
        u->actual_length = 0;
        Complete(urb);
      }
      pendingIn_.clear();
    } else if (answer.response) {
      answers_.push_back(std::move(*answer.response));
    }
  }

  // Requests on endpoint 0: the descriptors, and the vendor requests of the Microsoft OS
  // descriptors; everything else stalls.
  void Control(usbdevfs_urb* urb) {
    // In a usbfs control URB the 8-byte setup packet starts the buffer and the data stage follows
    // it; the setup fields are little-endian.
    std::uint8_t* setup = static_cast<std::uint8_t*>(urb->buffer);
    const unsigned requestType = setup[0], request = setup[1];
    const unsigned value = setup[2] | setup[3] << 8, index = setup[4] | setup[5] << 8;
    const unsigned length = setup[6] | setup[7] << 8;
    using D = EmulatedDevice::Declares;
    UsbBytes reply;
    // Standard GET_DESCRIPTOR, device to host: wValue's high byte is the descriptor type and its
    // low byte the index.
    if (requestType == 0x80 && request == 6) {
      const unsigned type = value >> 8, number = value & 0xFF;
      if (type == 1) {
        reply.assign(descriptors_.begin(), descriptors_.begin() + 18);
      } else if (type == 2 && number == 0) {
        reply.assign(descriptors_.begin() + 18, descriptors_.end());
      } else if (type == 3 && number == 0) {
        // String 0 lists one language, 0x0409.
        reply = {4, 3, 0x09, 0x04};
      } else if (type == 3 && number == 0xEE && spec_.declares == D::kMsOs10) {
        reply = MsOs10String(kMsOs10VendorCode);
      } else if (type == 3 && number >= 1 && number <= 3) {
        // Indexes 1 to 3 match iManufacturer, iProduct and iSerialNumber in the device descriptor.
        const std::string strings[] = {"Lexaport Test", "Emulated Writer", spec_.serial};
        reply = StringDescriptor(strings[number - 1]);
      } else if (type == 0x0F && spec_.declares == D::kMsOs20) {
        reply = BosWithMsOs20(kMsOs20VendorCode, static_cast<std::uint16_t>(msOs20Set_.size()));
      }
    } else if (requestType == 0xC0 && request == kMsOs20VendorCode && index == 7 && spec_.declares == D::kMsOs20) {
      reply = msOs20Set_;
    } else if (requestType == 0xC1 && request == kMsOs10VendorCode && index == 5 && (value >> 8) == 0 &&
               spec_.declares == D::kMsOs10) {
      reply = MsOs10ExtendedProperties(kWriterInterfaceGuid);
    }
    const std::size_t count =
        std::min<std::size_t>({reply.size(), length, static_cast<std::size_t>(urb->buffer_length - 8)});
    if (count > 0) std::memcpy(setup + 8, reply.data(), count);
    urb->actual_length = static_cast<int>(count);
    // No reply means an unsupported request, which stalls with -EPIPE; a known request with
    // wLength 0 succeeds with no data.
    urb->status = reply.empty() ? -EPIPE : 0;
  }

  gboolean Handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    UMockdevIoctlData* d = nullptr;  // what the argument points to (our reference)
    // Only ioctls whose number encodes a size and a direction carry memory to copy from the client
    // process; d then mirrors it.
    if (_IOC_SIZE(request) > 0 && _IOC_DIR(request) != _IOC_NONE) {
      d = umockdev_ioctl_data_resolve(argument, 0, _IOC_SIZE(request), &error);
      // An unreadable argument fails with EFAULT at once, skipping the stats and Service.
      if (!d) {
        g_clear_error(&error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
      }
    }
    long result = 0;
    int errorNumber = 0;
    // Records the errno to return; result 0 with errno 0 means success.
    auto fail = [&](int e) {
      result = -1;
      errorNumber = e;
    };
    switch (request) {
      // The capability word tells the client which usbfs features it may use on this node.
      case USBDEVFS_GET_CAPABILITIES:
        *reinterpret_cast<std::uint32_t*>(d->data) = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                                    USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                                    USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        break;
      case USBDEVFS_CLAIMINTERFACE:
        // Checked in this order: a disconnected device gives ENODEV, any interface but 0 ENOENT,
        // and a bound kernel driver or an outside claim EBUSY.
        if (disconnected_) {
          fail(ENODEV);
        } else if (*reinterpret_cast<unsigned*>(d->data) != 0) {
          fail(ENOENT);
        } else if (driverBound_ || spec_.claimedElsewhere) {
          fail(EBUSY);
        } else {
          ++stats.claims;
          claimed = true;
        }
        break;
      case USBDEVFS_RELEASEINTERFACE:
        // Release always succeeds, even without a claim.
        ++stats.releases;
        claimed = false;
        break;
      case USBDEVFS_GETDRIVER:
        if (driverBound_) {
          auto* driver = reinterpret_cast<usbdevfs_getdriver*>(d->data);
          std::snprintf(driver->driver, sizeof driver->driver, "%s", kDriverName);
        } else {
          // ENODATA reports that no driver is bound.
          fail(ENODATA);
        }
        break;
      case USBDEVFS_IOCTL: {
        const auto* command = reinterpret_cast<usbdevfs_ioctl*>(d->data);
        // Disconnect detaches only a bound driver; connect rebinds only when nothing is bound and
        // the interface is not claimed. Any other request gets ENODATA.
        if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT) && driverBound_) {
          driverBound_ = false;
          ++stats.detaches;
        } else if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT) && !driverBound_ && !claimed) {
          driverBound_ = true;
          ++stats.attaches;
        } else {
          fail(ENODATA);
        }
        break;
      }
      case USBDEVFS_CLEAR_HALT:
        // Counted for any endpoint, but only clearing the IN endpoint lifts a stall set by
        // stallInAt.
        ++stats.clearHalts;
        if (*reinterpret_cast<unsigned*>(d->data) == kUsbInEndpoint) inHalted_ = false;
        break;
      // Accepted without effect.
      case USBDEVFS_SETINTERFACE:
      case USBDEVFS_SETCONFIGURATION:
      case USBDEVFS_RESETEP:
      case USBDEVFS_RESET:
        break;
      case USBDEVFS_SUBMITURB: {
        auto* urb = reinterpret_cast<usbdevfs_urb*>(d->data);
        if (disconnected_) {
          fail(ENODEV);
          break;
        }
        if (urb->buffer_length > 0) {  // urb->buffer then points to a copy in this process
          UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(d, offsetof(usbdevfs_urb, buffer),
                                                                  static_cast<gsize>(urb->buffer_length), &error);
          // If the transfer buffer cannot be copied, the submit fails with EFAULT and nothing is
          // queued.
          if (!buffer) {
            g_clear_error(&error);
            fail(EFAULT);
            break;
          }
          g_object_unref(buffer);  // d keeps it
        }
        // Both references stay until the URB is reaped or the Device is destroyed.
        Urb u{static_cast<UMockdevIoctlClient*>(g_object_ref(client)), static_cast<UMockdevIoctlData*>(g_object_ref(d))};
        urb->actual_length = 0;
        urb->status = 0;
        // A control URB shorter than the 8-byte setup falls through to the last branch and fails
        // with ENOENT.
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->endpoint == 0 && urb->buffer_length >= 8) {
          Control(urb);
          Complete(u);
        } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kUsbOutEndpoint) {
          Out(static_cast<std::uint8_t*>(urb->buffer), static_cast<std::size_t>(urb->buffer_length));
          urb->actual_length = urb->buffer_length;
          Complete(u);
        } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kUsbInEndpoint) {
          // Bulk IN waits for an answer; the Service call at the end of this ioctl pairs it if one
          // is already queued.
          pendingIn_.push_back(u);
        } else {
          Drop(u);
          fail(ENOENT);
        }
        break;
      }
      case USBDEVFS_DISCARDURB: {  // the argument is the URB's address itself
        ++stats.discards;
        // Here the argument is the URB's address as a value in the client, compared with the
        // client_addr of each waiting URB of the same client.
        const gulong address = *reinterpret_cast<gulong*>(argument->data);
        // Stays EINVAL unless a waiting IN URB matches; URBs that already finished cannot be
        // discarded.
        fail(EINVAL);  // no longer pending
        for (auto it = pendingIn_.begin(); it != pendingIn_.end(); ++it) {
          if (it->client == client && it->data->client_addr == address) {
            auto* urb = reinterpret_cast<usbdevfs_urb*>(it->data->data);
            // The discarded URB completes with -ENOENT, so the client still reaps it.
            urb->status = -ENOENT;
            urb->actual_length = 0;
            Complete(*it);
            pendingIn_.erase(it);
            result = 0;
            errorNumber = 0;
            break;
          }
        }
        break;
      }
      case USBDEVFS_REAPURB:
      case USBDEVFS_REAPURBNDELAY: {  // the argument: where the reaped URB's address goes
        ++stats.reaps;
        // Service runs first, so an answer queued since the last call can complete a waiting IN
        // URB before the queue is checked.
        Service();
        auto& queue = done_[client];
        if (queue.empty()) {
          // ENODEV only once the device is gone and nothing is waiting; otherwise EAGAIN, for
          // blocking and non-blocking reaps alike.
          fail(disconnected_ && pendingIn_.empty() ? ENODEV : EAGAIN);
        } else {
          Urb urb = queue.front();
          queue.pop_front();
          // Stores the URB's address in the client into the client's pointer, then gives up this
          // side's references.
          umockdev_ioctl_data_set_ptr(d, 0, urb.data);
          Drop(urb);
        }
        break;
      }
      default:
        ++stats.unknown;
        fail(ENOTTY);
    }
    // The client is answered before d is released and Service runs, so completions caused by this
    // ioctl, such as an IN URB meeting a fresh answer, reach poll right after.
    umockdev_ioctl_client_complete(client, result, errorNumber);
    if (d) g_object_unref(d);
    Service();
    return TRUE;
  }

  EmulatedDevice spec_;
  // Device descriptor in bytes 0 to 17 and the configuration after, 50 bytes in all.
  UsbBytes descriptors_;
  UsbBytes msOs20Set_;
  std::string node_;
  UMockdevIoctlBase* handler_ = nullptr;
  int fifoRead_ = -1;
  int fifoWrite_ = -1;
  // True while one block is drained from the FIFO, that is, while the node polls writable.
  bool readable_ = false;
  // Starts from kernelDriverBound and then follows detach and attach.
  bool driverBound_ = false;
  // Set by a handler disconnect and never cleared.
  bool disconnected_ = false;
  // Set at stallInAt and cleared by CLEAR_HALT on the IN endpoint.
  bool inHalted_ = false;
  // Worker-thread state.
  std::deque<Urb> pendingIn_;
  // Keyed by client; a client's entry is created by its first completion or reap and is then kept.
  std::map<UMockdevIoctlClient*, std::deque<Urb>> done_;
  // Handler responses not yet given to an IN URB, oldest first.
  std::deque<UsbBytes> answers_;
};

// Device i gets address i + 2; the testbed must exist first because each Device adds itself to it.
UmockdevBus::UmockdevBus(std::vector<EmulatedDevice> devices) {
  testbed_ = umockdev_testbed_new();  // sets $UMOCKDEV_DIR for this process and its children
  for (std::size_t i = 0; i < devices.size(); ++i) {
    devices_.push_back(std::make_unique<Device>(testbed_, i, std::move(devices[i])));
  }
}

UmockdevBus::~UmockdevBus() {
  g_object_unref(testbed_);  // stops answering, removes the directory, unsets $UMOCKDEV_DIR
  devices_.clear();
}

// at() throws std::out_of_range for an index past the devices given.
EmulatedDeviceStats& UmockdevBus::Stats(std::size_t device) { return devices_.at(device)->stats; }

bool UmockdevBus::Claimed(std::size_t device) const { return devices_.at(device)->claimed; }

void RunUnderUmockdev(int argc, char** argv) {
  (void)argc;
  const char* preload = std::getenv("LD_PRELOAD");
  // Returns at once in the re-executed process, which already has the library in LD_PRELOAD.
  if (preload && std::strstr(preload, "libumockdev-preload")) return;
  std::string value = "libumockdev-preload.so.0";
  // Existing preloads are kept after it: LD_PRELOAD=libfoo.so becomes
  // libumockdev-preload.so.0:libfoo.so.
  if (preload && *preload) value += std::string(":") + preload;
  setenv("LD_PRELOAD", value.c_str(), 1);
  // The preload library comes before the sanitizer's runtime, which would refuse to start.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Other ASan options are kept, and the check is appended after a colon.
  std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
  setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
  // Restarts the same executable with the same arguments; execv returns only on failure, which
  // ends the process with status 1.
  execv("/proc/self/exe", argv);
  std::perror("execv under umockdev");
  std::exit(1);
}

}  // namespace lexaport::test
