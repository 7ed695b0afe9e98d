#pragma once

namespace quillet {

// `quillet-render reflow FILE -p N[-M] [-d DPI] --screen WxH -o DIR [--style book|plain]
// [--boxes]`: lays pages N to M (1-based) out for a view of W x H pixels, screen after screen
// as the viewer pages forward, and writes every screen as DIR/screen-0001.png, ... (gray).
// The book style (the default) writes screens of exactly W x H; `--boxes` then prints a line
// "box SCREEN ITEM X0 Y0 X1 Y1 X Y WIDTH HEIGHT BASELINE KIND" for every placed item (source
// box in ink-buffer pixels with rows from the bottom, destination box and baseline row on the
// screen from its top-left corner; KIND word, picture or ink word, then "scaled" when shrunk).
// `argv` holds the arguments after "reflow". Returns the exit status: 0 done, 1 a file, page or
// output failure, 2 a usage error (a message goes to stderr).
int RunReflow(int argc, char** argv);

}  // namespace quillet
