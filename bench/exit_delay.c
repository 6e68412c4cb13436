/* Holds a process back at its exit for EXIT_DELAY_MS milliseconds, from the
 * moment its own code is done: all it wrote is out, its descriptors are still
 * open. Loaded with LD_PRELOAD into colourpager, it plays a door that lingers
 * that long after its last write, for pty_exit_bridge.py; on top of a build
 * that lingers itself, it adds to that. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdlib.h>
#include <time.h>

__attribute__((destructor)) static void HoldExit(void)
{
    const char* text = getenv("EXIT_DELAY_MS");
    const long milliseconds = text == NULL ? 0 : strtol(text, NULL, 10);
    if (milliseconds <= 0)
        return;
    struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
