#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::wayland {

// One of the desktop's sockets towards a program: how much the desktop has sent that the program
// has not read yet, against how much the kernel lets it have in flight. Both count the kernel's
// accounting size, which is larger than the bytes themselves.
struct ClientQueue {
    std::uint32_t inode = 0;
    std::uint32_t queued = 0;
    std::uint32_t capacity = 0;
};

// The socket that WAYLAND_DISPLAY names (absolute, or inside XDG_RUNTIME_DIR); empty when the
// connection was handed over as a file descriptor (WAYLAND_SOCKET) or the folder is unknown.
std::string waylandSocketPath();

// The desktop's end of every connection accepted on the listening socket at socketPath, read
// from the kernel's socket diagnostics; nullopt when the kernel does not answer (the log says
// why).
std::optional<std::vector<ClientQueue>> readClientQueues(const std::string& socketPath);

}  // namespace quillon::wayland
