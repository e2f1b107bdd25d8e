#pragma once

namespace callroll {

// The failure traps, in the order in which the run installs them.
enum class FailureTrap {
  None,
  ConfigTrap,
  ExcludedListTrap,
  HiddenListTrap,
  DropFileTrap,
  BulletinTrap,
  LogTrap,
  SignOffTrap,
  CloseTrap,
};

}  // namespace callroll
