#pragma once
// Proof that a process belongs to a setup this launcher started, for the
// moment a later launcher finds it running: the boot it runs in, its start
// time, and a random token the setup carries in its environment. A process
// number alone proves nothing: after a reboot, or once the number was given
// again, it names an unrelated program of the player's.
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace launcher::processes {

// The variable a setup's processes carry the token in.
inline constexpr char const* tokenVariable = "DUSKMERE_SETUP_TOKEN";

// This boot's id (/proc/sys/kernel/random/boot_id); empty when unknown.
std::string bootId();

// 128 random bits as 32 hexadecimal digits; empty when the system has no
// randomness to give.
std::string newToken();

// Whether the process's environment holds tokenVariable=token. False for a
// process that is gone, another user's, or an empty token.
bool carriesToken(pid_t pid, std::string_view token);

// A descriptor that names the process itself, not its number, taken by the
// caller after it checked the process: a signal sent through it can only
// reach that process. -1 where the kernel has none (before Linux 5.3).
int openPidfd(pid_t pid);

// Sends the signal through the descriptor. False when the process is gone.
bool signalPidfd(int pidfd, int number);

} // namespace launcher::processes
