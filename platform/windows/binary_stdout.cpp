// Tools that write raw bytes to standard output or read a module from standard input: put both
// in binary mode before main runs, or the C runtime turns every byte 0x0A into 0x0D 0x0A on the
// way out and stops reading at the first 0x1A on the way in.
#include <fcntl.h>
#include <io.h>
#include <cstdio>

namespace {

[[maybe_unused]] const int binaryStdout = _setmode(_fileno(stdout), _O_BINARY);
[[maybe_unused]] const int binaryStdin = _setmode(_fileno(stdin), _O_BINARY);

}  // namespace
