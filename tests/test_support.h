// Small helpers shared by the console and text tests: texts from strings,
// screen rows as strings, and a fixture that starts the console on an
// in-memory device.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keydecode.h"
#include "console/memdevice.h"
#include "textutil/text80.h"

namespace testsupport {

// A Text80 holding the bytes of s (any byte but NUL), cut at 80.
inline textutil::Text80 Text(std::string_view s) {
  textutil::Text80 t;
  std::size_t n = 0;
  for (; n < s.size() && n < textutil::textCapacity; ++n)
    t.chars[n] = static_cast<unsigned char>(s[n]);
  if (n < textutil::textCapacity) t.chars[n] = 0;
  return t;
}

// The characters of t up to its length.
inline std::string Str(const textutil::Text80& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), textutil::Length(t));
}

// Writes s with PutText, 80 bytes at a time.
inline void Put(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = s.size() < textutil::textCapacity ? s.size() : textutil::textCapacity;
    console::PutText(Text(s.substr(0, n)));
    s.remove_prefix(n);
  }
}

// Screen row (0-based) without its trailing blanks.
inline std::string RowText(const console::Screen& s, int row) {
  std::string r = console::ScreenRow(s, row);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

// n characters cycling through the letters, so that a shifted or lost one shows.
inline std::string Letters(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (first - 'a' + i) % 26);
  return s;
}

// An extended key as the device gives it.
inline int Ext(int scanCode) {
  return console::extendedKey | scanCode;
}

// Every byte of s as a key code.
inline std::vector<int> Keys(std::string_view s) {
  std::vector<int> k;
  for (const char c : s) k.push_back(static_cast<unsigned char>(c));
  return k;
}

// Runs f and returns the status it halted with, or -1 if it returned.
template <class F>
int HaltStatus(F&& f) {
  try {
    f();
  } catch (const console::Halted& h) {
    return h.status;
  }
  return -1;
}

// The console started on a fresh in-memory device with an empty command line.
class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }

  // Starts the console afresh on a new device.
  void Start(const char* commandLine) {
    device = std::make_unique<console::MemoryDevice>();
    console::StartConsole(*device, commandLine);
  }

  void AddKeys(const std::vector<int>& keys) {
    for (const int k : keys) device->AddKey(k);
  }

  static const console::Screen& Screen() { return console::TheScreen(); }
  static std::string Row(int row) { return RowText(console::TheScreen(), row); }

  std::unique_ptr<console::MemoryDevice> device;
};

}  // namespace testsupport
