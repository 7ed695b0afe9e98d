#pragma once

namespace quillet {

// `quillet-render reflow FILE -p N[-M] [-d DPI] --screen WxH -o DIR`: lays pages N to M
// (1-based) out for a view of W x H pixels, screen after screen as the viewer pages forward,
// and writes every screen as DIR/screen-0001.png, ... (gray). `argv` holds the arguments
// after "reflow". Returns the exit status: 0 done, 1 a file, page or output failure, 2 a
// usage error (a message goes to stderr).
int RunReflow(int argc, char** argv);

}  // namespace quillet
