#pragma once
// What every harness shares. A harness is one libFuzzer program (fuzz_<name>) that feeds each
// input to one reader of outside data and checks what must hold for any input; a crash, a
// sanitizer report or a failed check stops the run with the input saved. docs/fuzzing.md says
// how to build and run them.
//
// setUp() (from LLVMFuzzerInitialize) silences the log, since a run logs millions of refusals
// (FUZZ_LOG=1 in the environment keeps it, to replay one input),
// and makes a folder of the process's own that is the asset root and the writable path, so
// that no input reaches a real folder. Main thread only, like the code under test.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

void setUp();

/// The process's folder, ending with '/'.
const std::string& folder();

/// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

/// Prints what failed and aborts, which libFuzzer reports as a crash with the input kept.
[[noreturn]] void fail(const char* what, const char* file, int line);

}  // namespace fuzz

/// A check that must hold for every input.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzz::fail(#condition, __FILE__, __LINE__))
