/* The least a socket door can do at a prompt: wait 100 ms for a key, then
 * send one frame of the More prompt, over and over, until the caller answers
 * or hangs up. many_doors.py runs it as it runs colourpager, so the CPU it
 * takes per frame is the floor of what the system's waits and sends cost a
 * door, whatever the door does besides.
 *
 * Usage: frame_floor_door DESCRIPTOR ROW
 */
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: frame_floor_door DESCRIPTOR ROW\n");
        return 2;
    }
    const int caller = atoi(argv[1]);
    char frame[96];
    /* As long as the More prompt's frames, and beginning as they do. */
    const int length = snprintf(frame, sizeof frame, "\x1b[%s;33H MoRe  \x1b[1;30m[\x1b[0;37m-\x1b[1;30m]\x1b[0;37m   ",
                                argv[2]);
    for (;;) {
        struct pollfd input = {.fd = caller, .events = POLLIN};
        const struct timespec frameTime = {.tv_sec = 0, .tv_nsec = 100000000};
        const int ready = ppoll(&input, 1, &frameTime, NULL);
        if (ready < 0)
            return 1;
        if (ready > 0) {
            char key;
            if (read(caller, &key, 1) <= 0 || key == 'n')
                return 0;
            continue;
        }
        if (send(caller, frame, (size_t)length, MSG_NOSIGNAL) < 0)
            return 1;
    }
}
