// A terminal emulator we did not write (libvterm), for the unit tests that
// check what the renderer's bytes make a terminal show: the bytes go in, and
// the cells, the cursor and the bells rung come out.
#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "console/core/cp437.h"
#include "console/core/screen.h"

namespace testkit {

class Emulator {
 public:
  Emulator(int rows, int cols, bool utf8) : rows_(rows), cols_(cols), utf8_(utf8) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.bell = [](void* user) {
        ++static_cast<Emulator*>(user)->bells;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void Write(const void* bytes, std::size_t size) {
    if (size > 0) vterm_input_write(vt_, static_cast<const char*>(bytes), size);
  }
  void Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
  }
  // The character a cell shows; an empty cell shows a blank.
  std::uint32_t Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell.chars[0] == 0 ? ' ' : cell.chars[0];
  }
  int CellWidth(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell.width;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // Shows exactly the part of s that fits, its row top on the terminal's first
  // row, at the left, the rest of the terminal blank, and the cursor where s
  // has it.
  ::testing::AssertionResult Shows(const console::Screen& s, int top) const {
    const int visible = std::min(rows_, console::screenRows);
    const int width = std::min(cols_, console::screenCols);
    if (top < 0 || top > console::screenRows - visible ||
        (rows_ >= console::screenRows && top != 0))
      return ::testing::AssertionFailure() << "view top " << top;
    if (s.row < top || s.row >= top + visible)
      return ::testing::AssertionFailure() << "cursor row " << s.row << " not in view from " << top;
    std::ostringstream wrong;
    int mismatches = 0;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        const std::uint32_t want = r < visible && c < width ? Glyph(s.cells[top + r][c]) : ' ';
        const std::uint32_t got = Cell(r, c);
        if (got != want && ++mismatches <= 5)
          wrong << " (" << r << "," << c << ") shows U+" << std::hex << got << " not U+" << want
                << std::dec;
      }
    }
    if (mismatches > 0)
      return ::testing::AssertionFailure() << mismatches << " cells wrong:" << wrong.str();
    const VTermPos cursor = Cursor();
    const int wantCol = std::min(s.col, cols_ - 1);
    if (cursor.row != s.row - top || cursor.col != wantCol)
      return ::testing::AssertionFailure() << "cursor at (" << cursor.row << "," << cursor.col
                                           << ") not (" << s.row - top << "," << wantCol << ")";
    return ::testing::AssertionSuccess();
  }

  int bells = 0;

 private:
  // What a terminal should show for a screen cell.
  std::uint32_t Glyph(unsigned char cell) const {
    if (cell >= 0x20 && cell < 0x7F) return cell;
    return utf8_ ? console::Cp437Glyph(cell) : '?';
  }

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  bool utf8_;
};

}  // namespace testkit
