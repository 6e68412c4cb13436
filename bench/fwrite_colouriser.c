/* The fast yardstick for colourpager's throughput: the bytes baseline_colouriser writes, made
 * as cheaply as plain C makes them.
 *
 *   fwrite_colouriser FILE > out
 *
 * The same output as baseline_colouriser (see there): an erase-display and cursor-home, then
 * every display line of the file in the default class colours through a one-entry colour
 * cache, each followed by CR LF. What differs is only the cost: one 256-entry table says
 * what each byte is, the file is read 256 KB at a time, and the output is built in a 1 MB
 * buffer of its own that goes out with fwrite.
 */
#include <stdio.h>
#include <string.h>

#include "colouriser_common.h"

#define DISPLAY_LINE_LIMIT 80
#define READ_SIZE (256 * 1024)
#define WRITE_SIZE (1024 * 1024)
/* Room the output must have at the start of a display line: 80 characters, each of which may
 * change the colour, and the line end. */
#define ROOM_PER_LINE (DISPLAY_LINE_LIMIT * 8 + 2)

/* What a byte is, beyond the sixteen colours 0 to 15 a coloured character takes. */
enum {
    SHOWN_UNCOLOURED = 16, /* a space: shown in whatever colour is in force */
    TAKES_A_PLACE,         /* a NUL: takes its place in the line but shows nothing */
    LINE_END,              /* LF */
    CARRIAGE_RETURN,       /* CR: half of CR LF, or a character of its own */
    END_OF_TEXT            /* Ctrl-Z */
};

static unsigned char byte_kind[256];

static void fill_byte_kinds(void)
{
    int c;
    for (c = 0; c < 256; ++c)
        byte_kind[c] = (unsigned char)colour_of(c);
    byte_kind[' '] = SHOWN_UNCOLOURED;
    byte_kind[0] = TAKES_A_PLACE;
    byte_kind['\n'] = LINE_END;
    byte_kind['\r'] = CARRIAGE_RETURN;
    byte_kind[0x1A] = END_OF_TEXT;
}

static unsigned char input[READ_SIZE];
static char output[WRITE_SIZE];

/* The output being made; main keeps it in a local, so that the compiler keeps it in registers. */
struct writer {
    char* out;
    int places; /* places taken in the current display line */
    int colour; /* the colour last sent: the terminal's starts as black */
};

/* Output room is made only here: a display line never outgrows ROOM_PER_LINE. */
static void end_line(struct writer* w)
{
    w->out[0] = '\r';
    w->out[1] = '\n';
    w->out += 2;
    w->places = 0;
    if (w->out > output + WRITE_SIZE - ROOM_PER_LINE) {
        fwrite(output, 1, (size_t)(w->out - output), stdout);
        w->out = output;
    }
}

/* One character of a display line; kind is its colour, SHOWN_UNCOLOURED or TAKES_A_PLACE. */
static void put_character(struct writer* w, unsigned char c, int kind)
{
    if (w->places == DISPLAY_LINE_LIMIT)
        end_line(w);
    w->places++;
    if (kind != w->colour) {
        if (kind < SHOWN_UNCOLOURED) {
            w->colour = kind;
            memcpy(w->out, ansi_colour[kind], COLOUR_LENGTH);
            w->out += COLOUR_LENGTH;
        } else if (kind == TAKES_A_PLACE) {
            return;
        }
    }
    *w->out++ = (char)c;
}

int main(int argc, char** argv)
{
    FILE* in;
    struct writer w = {output, 0, 0};
    int pending_cr = 0; /* a CR at the end of a read, whose next byte says whether it ends the line */
    int ended = 0;

    if (argc != 2) {
        fputs("usage: fwrite_colouriser FILE\n", stderr);
        return 2;
    }
    in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 1;
    }
    setvbuf(in, NULL, _IONBF, 0);
    fill_byte_kinds();

    memcpy(w.out, "\033[2J\033[H", 7);
    w.out += 7;
    while (!ended) {
        const size_t count = fread(input, 1, sizeof input, in);
        size_t i = 0;
        if (count == 0)
            break;
        if (pending_cr) {
            pending_cr = 0;
            if (input[0] == '\n') {
                end_line(&w);
                i = 1;
            } else {
                put_character(&w, '\r', SHOWN_UNCOLOURED);
            }
        }
        for (; i < count; ++i) {
            const unsigned char c = input[i];
            const int kind = byte_kind[c];
            if (kind < LINE_END) {
                put_character(&w, c, kind);
            } else if (kind == LINE_END) {
                end_line(&w);
            } else if (kind == END_OF_TEXT) {
                ended = 1;
                break;
            } else if (i + 1 == count) {
                pending_cr = 1;
            } else if (input[i + 1] == '\n') {
                end_line(&w);
                ++i;
            } else {
                put_character(&w, '\r', SHOWN_UNCOLOURED);
            }
        }
    }
    /* A CR that the text ends on is a character of the last line. */
    if (pending_cr)
        put_character(&w, '\r', SHOWN_UNCOLOURED);
    /* A last line without its newline still ends like every other. */
    if (w.places > 0)
        end_line(&w);
    fwrite(output, 1, (size_t)(w.out - output), stdout);
    return finish_run(in, argv[1]);
}
