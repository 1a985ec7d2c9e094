#include "printersim/Addresses.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace printersim {

std::string FormatIpv4(const Ipv4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

bool ParseIpv4(const std::string& text, Ipv4& ip) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    std::memcpy(ip.data(), &parsed, ip.size());
    return true;
}

bool IsLoopback(const Ipv4& ip) {
    return ip[0] == 127;
}

bool IsTestSegment(const Ipv4& ip) {
    return ip[0] == 198 && ip[1] == 18 && ip[2] == 0;
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A namespace that `ip netns add` made is bound to a file of /run/netns; the machine's own
// namespace is not (and is process 1's, where that may be looked at).
bool NamespaceIsNamed() {
    struct stat self {};
    if (::stat("/proc/self/ns/net", &self) != 0) return false;
    struct stat init {};
    if (::stat("/proc/1/ns/net", &init) == 0 && SameFile(self, init)) return false;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator("/run/netns", error)) {
        struct stat named {};
        if (::stat(file.path().c_str(), &named) == 0 && SameFile(self, named)) return true;
    }
    return false;
}

}  // namespace

bool InOwnNetworkNamespace() {
    static const bool own = NamespaceIsNamed();
    return own;
}

bool MayServeAt(const Ipv4& ip) {
    if (IsLoopback(ip)) return ip != Ipv4{127, 0, 0, 0} && ip != Ipv4{127, 255, 255, 255};
    return IsTestSegment(ip) && ip[3] != 0 && ip[3] != 255 && InOwnNetworkNamespace();
}

bool MayAnswer(const Ipv4& ip) {
    return IsLoopback(ip) || (IsTestSegment(ip) && InOwnNetworkNamespace());
}

std::string WhyNotServed(const Ipv4& ip) {
    const std::string text = FormatIpv4(ip);
    if (IsLoopback(ip) || (IsTestSegment(ip) && InOwnNetworkNamespace()))
        return text + " is a network or broadcast address";
    if (IsTestSegment(ip))
        return text +
               " is on 198.18.0.0/24, which is only served inside a test's network namespace";
    return text + " is neither a loopback address nor one of 198.18.0.0/24";
}

}  // namespace printersim
