#pragma once

// Helpers that drive the real programs: clickpass-sandbox, pos-host and the
// plugin, over loopback, each in its own temporary directory.
//
//   SandboxProcess   start/stop a sandbox, read its URL, ledger, requests,
//                    order faults, reset it
//   TillRoot         a temporary --root with the plugin's settings file
//   PosHostSession   `pos-host session`: send a line, get its JSON reply
//   runPosHost       a one-shot pos-host command: exit code, stdout, stderr

#include "closedport.h"
#include "executables.h"
#include "jsonhttp.h"
#include "poshostrun.h"
#include "poshostsession.h"
#include "sandboxprocess.h"
#include "tillroot.h"
