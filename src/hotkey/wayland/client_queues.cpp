/*
 * Asks the kernel over a sock_diag netlink socket how much data waits in the desktop's connections
 * to its programs. waylandSocketPath works out the path of the desktop's socket from the
 * environment; readClientQueues requests a dump of the connected Unix sockets, and queueOf keeps
 * those bound to that path.
 */
#include "hotkey/wayland/client_queues.h"

#include "hotkey/wayland/wayland_log.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillon::wayland {
namespace {

// Closes the socket on every return path; copying is barred because two owners would close the
// same descriptor twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The reason comes from errno, so call this before anything else can change it.
void logFailure(const char* step) {
    qCWarning(waylandLog) << "the desktop's queues towards programs cannot be read:" << step
                          << std::strerror(errno);
}

// One socket of the answer, when it is the desktop's end of a connection on socketPath.
std::optional<ClientQueue> queueOf(const nlmsghdr* header, const std::string& socketPath) {
    const auto* message = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
    // Bytes left for the attributes behind the fixed message; RTA_NEXT counts it down and RTA_OK
    // stops the loop by it.
    int length = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(*message)));
    std::optional<std::string> name;
    std::optional<ClientQueue> queue;
    ClientQueue found;
    found.inode = message->udiag_ino;
    for (auto* attribute = reinterpret_cast<const rtattr*>(message + 1); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        const auto* data = static_cast<const char*>(RTA_DATA(attribute));
        const auto size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == UNIX_DIAG_NAME) {
            // A path as bound, its terminating NUL counted in where the program counted it.
            name = std::string(data, size);
            while (!name->empty() && name->back() == '\0' && name->front() != '\0') name->pop_back();
        } else if (attribute->rta_type == UNIX_DIAG_MEMINFO && size >= SK_MEMINFO_VARS * sizeof(std::uint32_t)) {
            std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
            // Copied out rather than read in place; the size check above guarantees that the
            // payload fills the array.
            std::memcpy(memory.data(), data, sizeof(memory));
            found.queued = memory[SK_MEMINFO_WMEM_ALLOC];
            found.capacity = memory[SK_MEMINFO_SNDBUF];
            queue = found;
        }
    }
    // A socket without a name fails this comparison as well, since an empty optional equals no
    // string. A matching one without memory figures gives an empty result.
    if (name != socketPath) return std::nullopt;
    return queue;
}

}  // namespace

std::string waylandSocketPath() {
    // With WAYLAND_SOCKET set the connection is an inherited descriptor, so there is no path to
    // give.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return {};
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const std::string name = display != nullptr && *display != '\0' ? display : "wayland-0";
    if (name.front() == '/') return name;
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder == nullptr || *folder == '\0') return {};
    // For example, "/run/user/1000" and "wayland-1" give "/run/user/1000/wayland-1".
    return std::string(folder) + "/" + name;
}

// An empty vector means that no connection matched; nullopt means that the kernel could not be
// asked or its answer failed.
std::optional<std::vector<ClientQueue>> readClientQueues(const std::string& socketPath) {
    const Fd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0) {
        logFailure("socket");
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } ask{};
    ask.header.nlmsg_len = sizeof(ask);
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = 1U << TCP_ESTABLISHED;  // connected sockets only, no listeners
    ask.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_MEMINFO;
    if (::send(fd.get(), &ask, sizeof(ask), 0) != static_cast<ssize_t>(sizeof(ask))) {
        logFailure("send");
        return std::nullopt;
    }

    std::vector<ClientQueue> queues;
    // Aligned for nlmsghdr because the headers are read in place.
    alignas(nlmsghdr) std::array<char, 32768> buffer{};
    for (;;) {
        const ssize_t received = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
        // A signal interrupted the wait; the dump is still pending, so ask again.
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) {
            logFailure("recv");
            return std::nullopt;
        }
        auto length = static_cast<unsigned>(received);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            // The dump may span several datagrams, and only this message ends it; until then the
            // outer loop receives the next one.
            if (header->nlmsg_type == NLMSG_DONE) return queues;
            if (header->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                // Netlink carries the error as a negative errno: -13 becomes 13, which logFailure
                // can then name.
                errno = -error->error;
                logFailure("answer");
                return std::nullopt;
            }
            if (const auto queue = queueOf(header, socketPath)) queues.push_back(*queue);
        }
    }
}

}  // namespace quillon::wayland
