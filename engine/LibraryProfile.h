#pragma once

namespace quillet {

// The program name the engine gives the library when it makes a context. The library looks
// for its message catalog beside that program first, and otherwise reads the catalog it was
// installed with: about 15 ms of processor time per process, for texts the engine never
// shows. Where the empty catalog installed with Quillet is found (share/quillet/library
// beside the program's folder, in the build tree as in an installed copy), the name points
// into it; elsewhere it is plain "quillet" and the library reads its own.
const char* LibraryProgramName();

}  // namespace quillet
