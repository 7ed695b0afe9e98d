#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The input script of the headless host: one command a line,
//   key down N | key up N | char N            (N: 0..255)
//   stylus down X Y | stylus move X Y | stylus up X Y
//                                             (panel pixels: 0..239, 0..319 on
//                                             the default panel; a point off
//                                             the panel as it is then is moved
//                                             onto its edge)
//   wait MS                                   (0..3600000 ms of virtual time)
//   resize W H                                (the user gives the window the
//                                             size W x H logical pixels as
//                                             seen, each 240..2048)
//   screenshot PATH.png                       (the logical screen as PNG)
//   quit
// Blank lines and lines whose first non-blank character is '#' are skipped.
class HeadlessScript {
 public:
  struct Command {
    enum class Kind : std::uint8_t {
      kKeyDown,
      kKeyUp,
      kChar,
      kStylusDown,
      kStylusMove,
      kStylusUp,
      kWait,
      kScreenshot,
      kQuit,
      kResize,
    };
    Kind kind = Kind::kQuit;
    std::int32_t a = 0;  // key code, character, x, milliseconds or width
    std::int32_t b = 0;  // y or height
    std::string path;    // screenshot file
    int line = 0;        // 1-based line in the script
  };

  // Where a script was refused: 1-based line (0: the file itself) and why.
  struct Error {
    int line = 0;
    std::string message;
  };

  static constexpr int kPanelWidth = 240;
  static constexpr int kPanelHeight = 320;
  static constexpr int kMinSide = 240;
  static constexpr int kMaxSide = 2048;
  static constexpr std::int32_t kMaxWait = 3600000;

  // Parses a whole script for a panel of panel_width x panel_height pixels.
  // Stylus points must lie on the largest panel the script can have (the
  // given one, or a square of the longest side any resize names). On a bad
  // line returns false, fills `error` and leaves `out` empty; nothing of the
  // script runs then.
  static bool Parse(std::string_view text, HeadlessScript* out, Error* error,
                    int panel_width = kPanelWidth, int panel_height = kPanelHeight);
  // Reads and parses the file at `path`; an unreadable file is error line 0.
  static bool Load(const std::string& path, HeadlessScript* out, Error* error,
                   int panel_width = kPanelWidth, int panel_height = kPanelHeight);

  const std::vector<Command>& Commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

}  // namespace quillet
