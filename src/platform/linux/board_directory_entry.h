#pragma once

// Entering the node's directory that --dir names, before anything else: the
// configuration and every path in it are taken from there.
//
// System calls: chdir.

#include <string>

namespace callroll {

// Makes path the current directory. Empty on success; else one line for
// the sysop that names the path and why, in the program's own words (the C
// library's follow the locale): "cannot enter the board directory node9:
// there is no such directory".
std::string enterDirectory(const std::string& path);

}  // namespace callroll
