#pragma once

// The caller's drop file, in DOOR.SYS layout. Of its lines (numbered from 1)
// the run uses: 1 the port ("COM1:", "COM0:" for a local caller), 2 the
// connect speed, 4 the node, 5 the locked speed, 10 the name, 11 where the
// caller is calling from, 15 the security level, 20 the graphics mode ("GR",
// "NG" or "7E"), 28 uploads, 29 downloads, 36 the caller's handle (alias). Missing lines read as
// empty text; lines past 60 are read and dropped; a UTF-8 byte-order mark at the start is skipped.
// A name or place written in UTF-8 is taken into code page 437 (core/cp437_utf8.h) before it is
// fitted.

#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/caller_info.h"
#include "config/run_config.h"

namespace callroll {

// The most of the drop file that is read: its 60 lines take a few KiB, and a
// device or a huge file in its place must not hold the run.
inline constexpr std::size_t kDropFileReadLimit = 64 * 1024;

// The caller's fields from the drop file's bytes.
CallerInfo parseDropFile(std::string_view fileBytes);

// A handle as the list takes it: from UTF-8 and fitted as a name is, or
// empty when the board wrote none (nothing but blanks).
std::string fittedHandle(std::string_view text);

// The port that a drop file's port text names: its fourth character read as
// a digit, so "COM2:" names 2 and "COM12:" names 1. A text shorter than four
// characters, or a fourth character that is not a digit, names 0: the caller
// sits at the console.
int portNumberOf(std::string_view portText);

// True when level equals a place of list. A level of 0 is in no list: 0 marks
// the places that hold no level.
bool levelListed(const LevelList& list, float level);

}  // namespace callroll
