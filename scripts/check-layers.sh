#!/usr/bin/env bash
# Checks that POSIX headers and calls appear only in posix/ backend files and Win32 ones only in
# win32/ files. Prints every offending line; exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Files still waiting for their Windows backend; each leaves this list when it gets one.
pending=(
  tests/imaging/DecodeTest.cpp tests/imaging/ImageFiles.cpp
  tests/printer/SimulatorTest.cpp
)
# libFuzzer targets and benchmarks are built on Linux only.
linux_only=(':!fuzz/' ':!bench/')
sources=('*.c' '*.cpp' '*.h' '*.hpp')
excluded=("${linux_only[@]}")
for file in "${pending[@]}"; do excluded+=(":!$file"); done

posix_headers='#[[:space:]]*include[[:space:]]*<(unistd|fcntl|poll|pthread|iconv|langinfo|dlfcn|dirent|termios|spawn|ifaddrs|netdb|wctype|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+|net/[a-z_]+)\.h>'
posix_calls='(^|[^A-Za-z0-9_.>:]|[^A-Za-z0-9_]::)(fork|execv[pe]?|execl[pe]?|posix_spawnp?|waitpid|mkfifo|mkdtemp|mkstemp|setenv|unsetenv|getpid|readlink|pipe|fcntl|ioctl|usleep|nanosleep|clock_gettime|localtime_r|gmtime_r|strerror_r|newlocale|uselocale|towlower_l|iconv_open|nl_langinfo|dlopen|sigaction|realpath|symlink|fsync|ftruncate)[[:space:]]*\('
win32_headers='#[[:space:]]*include[[:space:]]*<(windows|winsock2|ws2tcpip|shellapi|gdiplus|commctrl|iphlpapi|shlobj|winnls|winbase|winuser|objbase|io|direct|process)\.h>'
win32_calls='(^|[^A-Za-z0-9_.>:]|[^A-Za-z0-9_]::)(CreateFileW|CloseHandle|CreateProcessW|WaitForSingleObject|CreateThread|WSAStartup|WSACleanup|WSAGetLastError|closesocket|ioctlsocket|ShellExecuteW|GetModuleFileNameW|GetPrivateProfileStringW|GetFileAttributesW|CreateDirectoryW|FormatMessageA|_wfopen|_wgetenv|_putenv_s|GetCurrentProcessId|Shell_NotifyIconW|GdiplusStartup)[[:space:]]*\(|\b(HANDLE|HWND|HINSTANCE|DWORD|LPWSTR|LPCWSTR|WCHAR|SOCKET)\b'

status=0
report() {
  local kind=$1 pattern=$2 home=$3
  local found
  found=$(git grep -n -E "$pattern" -- "${sources[@]}" "${excluded[@]}" ":!*/$home/*" || true)
  if [ -n "$found" ]; then
    echo "$kind outside $home/ files:"
    echo "$found"
    status=1
  fi
}
report "POSIX header" "$posix_headers" posix
report "POSIX call" "$posix_calls" posix
report "Win32 header" "$win32_headers" win32
report "Win32 call or type" "$win32_calls" win32
[ $status -eq 0 ] && echo "layers: POSIX only in posix/, Win32 only in win32/"
exit $status
