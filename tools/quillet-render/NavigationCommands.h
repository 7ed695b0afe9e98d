#pragma once

namespace quillet {

// `quillet-render outline FILE`: the document's table of contents, one entry per line,
// indented by two spaces per level, then a tab and the 1-based page ("-" for an entry that
// names no page of the document). `argv` holds the arguments after "outline". Returns the
// exit status: 0 done (also without an outline, which is said on stderr), 1 the file cannot
// be opened, 2 a usage error.
int RunOutline(int argc, char** argv);

// `quillet-render find FILE TEXT [-p N] [--backward]` ("--" ends the options, for a TEXT
// that starts with '-'): every match of TEXT in the text
// layers, one per line: "page P" and the boxes of the words it touches as
// "xmin,ymin,xmax,ymax" in page pixels (origin bottom-left), "wrapped" after the search has
// passed the end (start) of the document; then "hits H pages R". The search starts at page
// N (1-based, default 1) and goes once round the document. Returns 0 done (also without a
// match), 1 the file cannot be opened or N lies outside it, 2 a usage error.
int RunFind(int argc, char** argv);

}  // namespace quillet
