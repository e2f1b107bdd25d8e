#pragma once

// The temporary files that replacements write beside a bulletin, and the
// removal of those that a killed run left behind.
//
// A temporary's name is "." + the first 32 bytes of the target's name + "."
// + 16 random hex digits + ".tmp": hidden, within the directory's name
// limit, and never the same for two runs, also when a board gives every
// call the same process number (a PID namespace per call). Its writer holds
// an open-file-description write lock on its first byte from its creation
// until its run ends; the system drops that lock when the writer dies,
// however it dies, so a temporary whose lock can be had is one nobody is
// writing. The other bytes stay free: once renamed, the file is the list's,
// and its second byte is the list's commit lock (linux_file_system.h).

#include <string>
#include <vector>

namespace callroll {

// A fresh name for a temporary beside target (a path whose links are followed).
std::string temporaryNameBeside(const std::string& target);

// Marks the open temporary fd as under way. False when another process is
// removing it at this moment: the caller gives it up and takes a new name.
// True on a file system without locks, where nothing is removed.
bool lockAsUnderWay(int fd);

// Removes, from the targets' directories (each looked through once), the
// temporaries of the targets that nobody is writing. Errors are passed over.
void removeStaleTemporariesBeside(const std::vector<std::string>& targets);

}  // namespace callroll
