#pragma once
// The readers that take outside input, each as one function of raw bytes: the entry of a
// libFuzzer target (fuzz/CMakeLists.txt) and of the corpus replay in the test suite
// (tests/fuzz). Each returns 0; a fault is a crash, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>

// A provider's answer: the envelope, a fault's text, and every typed reading of its result; the
// plain XML reader must read it as the general one does or leave it to it.
int FuzzSoapAnswer(const uint8_t* data, size_t size);
// A request to the provider simulator: the first byte picks the service path and method, the
// rest is the body.
int FuzzSimRequest(const uint8_t* data, size_t size);
// A settings file: read, then every key of the program looked up.
int FuzzIniText(const uint8_t* data, size_t size);
