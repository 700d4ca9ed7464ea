// Tools that write raw bytes to standard output: put it in binary mode before main runs, or
// the C runtime turns every byte 0x0A into 0x0D 0x0A.
#include <fcntl.h>
#include <io.h>
#include <cstdio>

namespace {

[[maybe_unused]] const int binaryStdout = _setmode(_fileno(stdout), _O_BINARY);

}  // namespace
