#pragma once

// Whether two paths name one file, as the run would reach them: a
// configuration whose bulletin path names the configuration, the drop file
// or the other bulletin, by the same name or through links, would have the
// run write over what it reads.
//
// System calls: lstat and readlink (symbolic_links.h), stat of the
// directory a file that is not there yet would be made in.

#include <string>

namespace callroll {

// True when a and b, their symbolic links followed, are one file (hard
// links and a case-blind file system's other spellings included) or, where
// neither is there yet, would be made under one name in one directory.
bool namesOneFile(const std::string& a, const std::string& b);

}  // namespace callroll
