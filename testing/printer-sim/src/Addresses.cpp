#include "printersim/Addresses.h"

#include <charconv>
#include <filesystem>

namespace printersim {

std::string FormatIpv4(const Ipv4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

bool ParseIpv4(const std::string& text, Ipv4& ip) {
    Ipv4 parsed{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (i > 0 && (at == end || *at++ != '.')) return false;
        if (at == end || *at < '0' || *at > '9' || (*at == '0' && at + 1 != end && at[1] != '.'))
            return false;  // a sign, a blank or a leading zero
        unsigned number = 0;
        auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || number > 255) return false;
        parsed[i] = static_cast<uint8_t>(number);
        at = next;
    }
    if (at != end) return false;
    ip = parsed;
    return true;
}

bool IsLoopback(const Ipv4& ip) {
    return ip[0] == 127;
}

bool IsTestSegment(const Ipv4& ip) {
    return ip[0] == 198 && ip[1] == 18 && ip[2] == 0;
}

namespace {

// A namespace that `ip netns add` made is bound to a file of /run/netns; the machine's own
// namespace is not (and is process 1's, where that may be looked at). Equivalent files are
// the same namespace.
bool NamespaceIsNamed() {
    const std::filesystem::path self = "/proc/self/ns/net";
    std::error_code error;
    if (std::filesystem::equivalent(self, "/proc/1/ns/net", error)) return false;
    for (const auto& file : std::filesystem::directory_iterator("/run/netns", error))
        if (std::filesystem::equivalent(self, file.path(), error)) return true;
    return false;
}

}  // namespace

bool InOwnNetworkNamespace() {
    // Worked out on the first call and kept for the life of the process, so a namespace joined
    // later goes unnoticed.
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

// The texts hold only for an address that MayServeAt has refused; no check is made here.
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
