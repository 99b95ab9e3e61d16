#pragma once
/* Makes one system call of a file write fail, for tests only. The test
 * executable is linked with --wrap for open, write, fsync, close, rename and
 * mkdir, so the launcher's code calls the wrappers below instead of the C
 * library; until a fault is armed they pass every call straight through.
 *
 * A fault is aimed at one target file and fires once, at the first call of
 * its step for that file:
 *   make_directory   mkdir of the target's directory
 *   open             open of "<target>.tmp"
 *   write            the first write to it
 *   write_after_part the first write to it writes half, the next one fails
 *                    (the shape of a disk that fills up during the write)
 *   fsync, close     on the temporary file's descriptor
 *   rename           the rename onto the target
 *   open_directory   open of the target's directory (for syncing it)
 *   sync_directory   fsync of that directory */
#ifdef __cplusplus
extern "C" {
#endif

enum fault_step {
    fault_make_directory,
    fault_open,
    fault_write,
    fault_write_after_part,
    fault_fsync,
    fault_close,
    fault_rename,
    fault_open_directory,
    fault_sync_directory,
};

/* The path is copied; error is the errno the failing call leaves. */
void fault_arm(enum fault_step step, int error, const char* target);
void fault_disarm(void);
/* Whether the armed fault has fired since fault_arm. */
int fault_fired(void);

#ifdef __cplusplus
}
#endif
