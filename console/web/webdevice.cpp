#include "console/web/webdevice.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include "console/core/cp437.h"
#include "console/core/outbuf.h"
#include "console/core/transcript.h"

// The page's side (web/page.js), reached through the module object.

// Hands the page the glyph of each screen code, once, before anything is shown.
EM_JS(void, PageStart, (const unsigned* glyphs),
      { Module.vorna.Start(HEAPU32.slice(glyphs >> 2, (glyphs >> 2) + 256)); });
// Moves up to capacity waiting bytes into bytes; returns the count.
EM_JS(int, PageTake, (unsigned char* bytes, int capacity),
      { return Module.vorna.Take(HEAPU8.subarray(bytes, bytes + capacity)); });
// Returns to the browser until bytes arrive or the deadline (performance.now()
// milliseconds; negative: none) passes; ASYNCIFY unwinds the program's stack
// and rewinds it when the page calls wakeUp. A deadline already past gives the
// browser one turn of its event loop.
EM_JS(void, PageWait, (double deadline),
      { Asyncify.handleSleep(function(wakeUp) { Module.vorna.Wait(deadline, wakeUp); }); });
// Draws the 80x25 cells with the cursor at row, col (hidden when !cursor).
EM_JS(void, PageShow, (const unsigned char* cells, int row, int col, unsigned bells, int cursor),
      { Module.vorna.Show(HEAPU8.subarray(cells, cells + 2000), row, col, bells, cursor); });
// UTF-8 text for the page: 0 the transcript goes on, 1 lines to announce,
// 2 the halt report, 3 an account of the doctor's choices (web/panel.js).
EM_JS(void, PageText, (int kind, const unsigned char* text, int size),
      { Module.vorna.Text(kind, HEAPU8.slice(text, text + size)); });

namespace console {
namespace {

// Bytes taken one after another without a wait before the page is given a
// turn of its event loop, so that a large paste neither freezes it nor hides
// its progress.
constexpr long pasteSlice = 4096;

// Text kept for the screen reader between two waits; older lines are dropped.
constexpr std::size_t announceLimit = 4096;

enum TextKind { transcriptText = 0, announceText = 1, reportText = 2, accountText = 3 };

void SendText(TextKind kind, const std::string& text) {
  if (!text.empty())
    PageText(kind, reinterpret_cast<const unsigned char*>(text.data()),
             static_cast<int>(text.size()));
}

class WebDevice : public Device {
 public:
  WebDevice() {
    static unsigned glyphs[256];
    for (int c = 0; c < 256; ++c) glyphs[c] = Cp437Glyph(static_cast<unsigned char>(c));
    PageStart(glyphs);
    StartTranscript(transcript_, true);
  }

  long Now() override { return static_cast<long>(emscripten_get_now()); }

  // Ctrl-D is the end key here too: the page sends it as a terminal does.
  bool HasEndKey() const override { return true; }

  ReadResult Read(unsigned char* bytes, int capacity, long deadline) override {
    if (takenSinceWait_ >= pasteSlice) {
      if (screen_ != nullptr) Draw(*screen_, true);
      PageWait(0);
      takenSinceWait_ = 0;
    }
    for (;;) {
      const int n = PageTake(bytes, capacity);
      if (n > 0) {
        takenSinceWait_ += n;
        return {Input::bytes, n, Now()};
      }
      takenSinceWait_ = 0;
      if (deadline >= 0 && deadline <= Now()) return {Input::timeout};
      PageWait(static_cast<double>(deadline));
    }
  }

  // Keeps the transcript, and the text written since the last wait for the
  // screen reader: each line break ends a line to announce.
  void Note(Op op, unsigned char c, const Screen& s) override {
    screen_ = &s;
    switch (op) {
      case Op::put: {
        unsigned char utf8[4];
        burst_.append(reinterpret_cast<const char*>(utf8), EncodeUtf8(Cp437Glyph(c), utf8));
        break;
      }
      case Op::lineBreak:
      case Op::clear:
        EndBurstLine();
        break;
      case Op::move:
        if (!burst_.empty()) EndBurstLine();
        break;
      case Op::back:
        if (!burst_.empty()) burst_.pop_back();
        break;
      case Op::bell:
        break;
    }
    TranscriptNote(transcript_, op, c, s.row, s.col, out_);
    FlushTranscript();
  }

  void Show(const Screen& s) override {
    Announce();
    Draw(s, true);
  }

  void Explain(const char* text, std::size_t size) override {
    PageText(accountText, reinterpret_cast<const unsigned char*>(text), static_cast<int>(size));
  }

  // Nothing the page is given can fail to be written.
  bool Close(const Screen& s, const char* report) override {
    TranscriptFinish(transcript_, out_);
    FlushTranscript();
    // The report is written where the cursor stands, as on the console.
    Screen last = s;
    for (const char* p = report; *p != '\0'; ++p) {
      if (*p == '\n') {
        ScreenLineBreak(last);
        EndBurstLine();
      } else {
        ScreenPut(last, static_cast<unsigned char>(*p));
        burst_ += *p;
      }
    }
    Announce();
    PageShow(&last.cells[0][0], last.row, last.col, last.bells, false);
    SendText(reportText, report);
    return true;
  }

 private:
  // Draws s unless nothing changed since it was last drawn (Show comes before
  // every wait, whether or not anything was written).
  void Draw(const Screen& s, bool cursor) {
    if (drawn_ && s.changes == drawnChanges_) return;
    drawn_ = true;
    drawnChanges_ = s.changes;
    PageShow(&s.cells[0][0], s.row, s.col, s.bells, cursor);
  }

  void EndBurstLine() {
    lineEnded_ = true;
    if (!burst_.empty()) {
      announce_ += burst_;
      announce_ += '\n';
      burst_.clear();
    }
    if (announce_.size() > announceLimit) announce_.erase(0, announce_.size() - announceLimit);
  }

  // Sends what was written since the last wait, the unfinished line (a
  // prompt) included, unless it was only typing on the current line: the
  // screen reader speaks typed keys itself.
  void Announce() {
    if (lineEnded_) {
      announce_ += burst_;
      SendText(announceText, announce_);
    }
    announce_.clear();
    burst_.clear();
    lineEnded_ = false;
  }

  void FlushTranscript() {
    if (out_.size == 0) return;
    PageText(transcriptText, out_.bytes, static_cast<int>(out_.size));
    out_.size = 0;
  }

  const Screen* screen_ = nullptr;  // the console's screen, once it has been noted
  bool drawn_ = false;              // the page has been given the screen
  std::uint32_t drawnChanges_ = 0;  // the screen's change count at that draw
  Transcript transcript_;
  OutBuf out_;
  std::string burst_;       // written on the current line since the last wait
  std::string announce_;    // lines finished since the last wait
  bool lineEnded_ = false;  // a line was finished since the last wait
  long takenSinceWait_ = 0;
};

}  // namespace

Device& OpenWebDevice() {
  static WebDevice device;
  return device;
}

}  // namespace console
